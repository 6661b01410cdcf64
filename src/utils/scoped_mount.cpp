#include "utils/scoped_mount.hpp"

#include "base/format.hpp"
#include "utils/held_mounts.hpp"
#include "utils/interrupt.hpp"
#include "utils/nfs_monitor.hpp"

namespace vexmar::utils {

base::Result<void> ScopedMount::Mount(const std::string& source, const std::string& dir,
                                      MountDir kind) {
  // Before the lock, whose name is made from the resolved text.
  if (auto spelled = CheckMountPointSpelling(dir); !spelled) return spelled.error();
  if (kind == MountDir::Shared) {
    auto lock = MountLock::Acquire(dir);
    if (!lock) return lock.error();
    lock_.emplace(std::move(*lock));
  }
  dir_ = dir;
  MountAttempt attempt;
  base::Result<void> mounted = MountNFS(source, dir, runner_, mounts_, &attempt);
  // Even a failed or interrupted mount tool may have mounted: a new file system there is ours to
  // undo, while whatever was there before it ran stays somebody else's.
  if (!attempt.ran_mount_tool) return mounted;
  std::optional<std::uint64_t> after = currentId();
  if (after && after != attempt.mounted_before) {
    id_ = after;
    RecordHeldMount(*id_);
  }
  return mounted;
}

std::optional<std::uint64_t> ScopedMount::currentId() const {
  auto target = MountTargetId(dir_, mounts_);
  if (!target) return std::nullopt;
  return *target;
}

base::Result<void> ScopedMount::CheckHeld() const {
  if (!id_ || currentId() != id_) {
    return base::Error("the export is no longer mounted on " + dir_);
  }
  return {};
}

base::Result<void> ScopedMount::Release() {
  if (!id_) {
    lock_.reset();
    return {};
  }
  base::Result<void> held = CheckHeld();
  if (!held) {
    // Not ours to unmount: somebody else's file system now sits there. Ours stays recorded
    // while it may still be below.
    auto target = MountTargetId(dir_, mounts_);
    if (target && !target->has_value()) {
      ForgetHeldMount(*id_);
      id_.reset();
    }
    lock_.reset();
    return held;
  }
  base::Result<void> unmounted = UnmountNFS(dir_, runner_, mounts_);
  // A signal from the terminal reaches umount too; one more try before giving up the mount.
  if (!unmounted && PendingInterrupt() != 0 && CheckHeld()) {
    unmounted = UnmountNFS(dir_, runner_, mounts_);
  }
  if (!CheckHeld()) {
    ForgetHeldMount(*id_);
    id_.reset();
  }
  lock_.reset();
  return unmounted;
}

}  // namespace vexmar::utils
