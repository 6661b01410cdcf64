#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "utils/fs.hpp"
#include "utils/mount_lock.hpp"
#include "utils/process.hpp"
#include "utils/unique_fd.hpp"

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
  // a failed unmount the mount stays recorded as ours, so nothing deletes through it. A mount
  // whose directory was renamed or re-pointed meanwhile is found and undone where it is now.
  base::Result<void> Release();

 private:
  // The id of the file system the configured text leads to now, if any.
  std::optional<std::uint64_t> currentId() const;
  // The id of the mount `path` leads to, when it sits on our directory.
  std::optional<std::uint64_t> mountedAt(const std::string& path) const;
  // The id of the mount on our directory, through the configured text or its present path.
  std::optional<std::uint64_t> onDirectory() const;
  // A path that leads to our mount now: the configured text, or our directory's present path.
  std::optional<std::string> pathToOurs() const;
  // Forgets our mount once nothing is mounted on our directory any more.
  void forgetIfGone();

  Runner& runner_;
  MountIdSource& mounts_;
  std::string dir_;
  UniqueFd directory_;  // the mount directory itself, held open from just before the mount
  std::optional<std::uint64_t> id_;
  std::optional<MountLock> lock_;
};

}  // namespace vexmar::utils
