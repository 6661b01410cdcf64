#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "utils/fs.hpp"
#include "utils/mount_lock.hpp"
#include "utils/process.hpp"

namespace vexmar::utils {

// Whether other runs may use the same mount directory.
enum class MountDir {
  Shared,  // a configured directory: runs take turns through its lock
  Private  // a fresh directory only this run knows: no lock needed
};

// Owns one NFS mount of ours: the only way commands mount and unmount. It holds the mount
// point's lock from before the mount until after the unmount, records the mount's id so that
// removal never reaches through it, and unmounts when it goes out of scope. Declare it after
// the guard of any directory that must be removed once it is unmounted.
class ScopedMount {
 public:
  explicit ScopedMount(Runner& runner = DefaultRunner(), MountIdSource& mounts = SystemMountIds())
      : runner_(runner), mounts_(mounts) {}
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;
  ~ScopedMount() { static_cast<void>(Release()); }

  // Locks a shared `dir`, then mounts `source` there as MountNFS does.
  base::Result<void> Mount(const std::string& source, const std::string& dir,
                           MountDir kind = MountDir::Shared);
  // Fails unless our file system is still the one mounted on our directory.
  base::Result<void> CheckHeld() const;
  // Unmounts and removes the directory when empty (UnmountNFS), then lets go of the lock. After
  // a failed unmount the mount stays recorded as ours, so nothing deletes through it.
  base::Result<void> Release();

 private:
  // The id of the file system mounted on our directory now, if any.
  std::optional<std::uint64_t> currentId() const;

  Runner& runner_;
  MountIdSource& mounts_;
  std::string dir_;
  std::optional<std::uint64_t> id_;
  std::optional<MountLock> lock_;
};

}  // namespace vexmar::utils
