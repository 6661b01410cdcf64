#include "utils/scoped_mount.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "base/format.hpp"
#include "utils/held_mounts.hpp"
#include "utils/interrupt.hpp"
#include "utils/nfs_monitor.hpp"

namespace vexmar::utils {

namespace {

// The directory and device numbers of the parent of `dirfd`'s directory.
std::optional<std::pair<dev_t, ino_t>> parentOf(int dirfd) {
  UniqueFd parent(::openat(dirfd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (!parent || ::fstat(parent.get(), &st) != 0) return std::nullopt;
  return std::make_pair(st.st_dev, st.st_ino);
}

}  // namespace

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
  directory_ = std::move(attempt.directory);
  std::optional<std::uint64_t> after = onDirectory();
  if (after && after != attempt.mounted_before) {
    id_ = after;
    RecordHeldMount(*id_);
  }
  return mounted;
}

std::optional<std::uint64_t> ScopedMount::mountedAt(const std::string& path) const {
  auto target = MountTargetId(path, mounts_);
  if (!target || !target->has_value()) return std::nullopt;
  if (!directory_) return **target;
  // Only a mount on our directory counts: the path may have been re-pointed meanwhile, at a
  // directory with somebody else's mount on it. A mount's root leads up to where it is mounted.
  UniqueFd root(::open(std::string(WithoutTrailingSlashes(path)).c_str(),
                       O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root) return std::nullopt;
  auto up = parentOf(root.get());
  if (!up || up != parentOf(directory_.get())) return std::nullopt;
  return **target;
}

std::optional<std::uint64_t> ScopedMount::onDirectory() const {
  if (auto id = mountedAt(dir_)) return id;
  // The configured text no longer leads there (a parent renamed or a link re-pointed): the
  // directory's present path still does.
  if (auto path = PathOfFd(directory_.get())) return mountedAt(*path);
  return std::nullopt;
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

std::optional<std::string> ScopedMount::pathToOurs() const {
  if (mountedAt(dir_) == id_) return dir_;
  std::optional<std::string> path = PathOfFd(directory_.get());
  if (path && mountedAt(*path) == id_) return path;
  return std::nullopt;
}

base::Result<void> ScopedMount::Release() {
  if (!id_) {
    lock_.reset();
    return {};
  }
  // Through the configured text while it leads to our mount, else through our directory's present
  // path. When neither does, ours stays recorded while it may still be there, so nothing deletes
  // through it, and whatever mount the paths lead to now is somebody else's and is not touched.
  std::optional<std::string> where = pathToOurs();
  if (!where) {
    forgetIfGone();
    lock_.reset();
    return base::Error("the export is no longer mounted on " + dir_);
  }
  base::Result<void> unmounted = UnmountNFS(*where, runner_, mounts_);
  if (!unmounted) {
    // A signal from the terminal reaches umount too, and a path may change while umount runs:
    // one more try, through whichever path leads to our mount now.
    std::optional<std::string> again = pathToOurs();
    if (again && (PendingInterrupt() != 0 || *again != *where)) {
      unmounted = UnmountNFS(*again, runner_, mounts_);
    }
  }
  forgetIfGone();
  lock_.reset();
  return unmounted;
}

void ScopedMount::forgetIfGone() {
  // Any mount still on our directory may have ours below it.
  if (onDirectory()) return;
  ForgetHeldMount(*id_);
  id_.reset();
}

}  // namespace vexmar::utils
