#include "utils/nfs_monitor.hpp"

#include "base/format.hpp"
#include "utils/fs.hpp"
#include "utils/interrupt.hpp"

namespace vexmar::utils {

base::Result<bool> isMountPointMounted(const std::string& dir, Runner& runner) {
  RunOutput run = runner.Run(Command{{"findmnt", dir}, Output::Discard});
  if (run.ok()) return true;
  if (run.status && run.status->exited() && run.status->exit_code() == 1) return false;
  return *run.error;
}

base::Result<void> MountNFS(const std::string& source, const std::string& dir, Runner& runner) {
  // Only a clear "yes" counts: when findmnt cannot tell, we go on as if nothing were mounted.
  auto mounted = isMountPointMounted(dir, runner);
  if (mounted && *mounted) {
    auto unmounted = UnmountNFS(dir, runner);
    if (!unmounted) return base::Errorf("unmount existing nfs failed: %v", unmounted.error());
  }
  auto info = Stat(dir);
  if (!info && IsNotExist(info.error())) {
    auto made = MkdirAll(dir, kDirMode);
    if (!made) return made.error();
  }
  RunOutput run = runner.Run(Command{{"sudo", "mount", "-t", "nfs", "-v", source, dir}});
  if (!run.ok()) {
    // A mount ended by our interrupt may have mounted all the same: undo it before unwinding.
    if (PendingInterrupt() != 0 &&
        runner.Run(Command{{"findmnt", dir}, Output::Discard, OnInterrupt::Finish}).ok()) {
      static_cast<void>(UnmountNFS(dir, runner));
    }
    return base::Errorf("mount nfs fail. err: %v, output: %v", *run.error, run.output);
  }
  return {};
}

base::Result<void> UnmountNFS(const std::string& dir, Runner& runner) {
  // Releasing must be allowed to finish, also while a signal waits for us to unwind.
  RunOutput run =
      runner.Run(Command{{"sudo", "umount", dir}, Output::Combined, OnInterrupt::Finish});
  if (!run.ok()) return base::Errorf("卸载nfs失败: %v, 输出: %s", *run.error, run.output);
  // Removal only after a successful unmount: nothing of the export is ever deleted.
  auto removed = RemoveAll(dir);
  if (!removed) return base::Errorf("删除路径失败: %v", removed.error());
  return {};
}

}  // namespace vexmar::utils
