#include "utils/nfs_monitor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/format.hpp"
#include "utils/mount_table.hpp"
#include "utils/unique_fd.hpp"

namespace vexmar::utils {
namespace {

// True when `path` names the root directory itself.
bool isRootDirectory(const std::string& path) {
  auto info = Stat(path);
  auto root = Stat("/");
  return info && root && info->dev == root->dev && info->ino == root->ino;
}

// "rmdir DIR: reason", or success when `dir` is already gone.
base::Result<void> removeEmptyDir(const std::string& dir) {
  // /mnt, /proc or /boot may be mount points in other mount namespaces too, and removing one
  // would take those mounts away there: an entry of the root directory stays, and that is no
  // failure.
  if (isRootDirectory(std::string(WithoutTrailingSlashes(dir)) + "/..")) return {};
  if (::rmdir(dir.c_str()) == 0 || errno == ENOENT) return {};
  return base::ErrnoError("rmdir " + dir, errno);
}

// Refuses what can never be our mount directory: a symbolic link (mount would follow it onto
// somebody else's directory) or anything but a directory.
base::Result<void> checkMountDir(const std::string& dir) {
  auto info = Lstat(std::string(WithoutTrailingSlashes(dir)));
  if (!info) return {};  // missing: created below; other failures show at the mount
  if (info->type == FileType::Symlink) {
    return base::Error("mount point " + dir + " is a symbolic link");
  }
  if (info->type != FileType::Directory) {
    return base::Error("mount point " + dir + " is not a directory");
  }
  // A mount over the root hides the whole tree, and nothing could tell it from the root after.
  if (isRootDirectory(dir)) return base::Error("mount point " + dir + " is the root directory");
  return {};
}

using MountId = std::optional<std::uint64_t>;

// Not a mount target.
MountId NoMount() { return std::nullopt; }

// `dir` and those of its parents that do not exist yet, deepest first.
std::vector<std::string> missingDirs(const std::string& dir) {
  std::vector<std::string> missing;
  std::string path = dir;
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st;
    if (path.empty() || path == "/" || ::lstat(path.c_str(), &st) == 0 || errno != ENOENT) break;
    missing.push_back(path);
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) break;
    path.resize(slash == 0 ? 1 : slash);
  }
  return missing;
}

}  // namespace

std::string PathArgument(const std::string& path) {
  if (!path.empty() && path.front() == '-') return "./" + path;
  return path;
}

namespace {

// The places a walk along `text` reaches, one for each step that is not ".", as texts resolved
// without the file system: "a/x/../b" goes through "a", "a/x", "a" and "a/b".
std::vector<std::string> lexicalSteps(std::string_view text) {
  const bool absolute = !text.empty() && text.front() == '/';
  std::vector<std::string_view> at;
  std::vector<std::string> steps;
  while (!text.empty()) {
    std::size_t slash = text.find('/');
    std::string_view part = text.substr(0, slash);
    text = slash == std::string_view::npos ? std::string_view{} : text.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      at.push_back(part);
    } else if (!at.empty() && at.back() != "..") {
      at.pop_back();
    } else if (!absolute) {
      at.push_back(part);
    }
    std::string step = absolute ? "/" : "";
    for (std::size_t i = 0; i < at.size(); ++i) {
      if (i > 0) step += '/';
      step += at[i];
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

}  // namespace

// The mount tool mounts on the directory the text resolves to. Afterwards "." still names the
// directory below the mount ("." alone is the working directory), and a walk that reaches the
// mount before its last step goes on inside the export: "m/x/../../m" looks for "x" there.
base::Result<void> CheckMountPointSpelling(const std::string& dir) {
  // The tools resolve a relative text from the working directory; umount cannot take a mount
  // whose full path is that long, so it would stay.
  std::size_t full = dir.size();
  if (dir.empty() || dir.front() != '/') {
    char cwd[PATH_MAX];
    full = ::getcwd(cwd, sizeof cwd) != nullptr ? full + std::strlen(cwd) + 1 : PATH_MAX;
  }
  if (full >= PATH_MAX) return base::ErrnoError("mount point " + dir, ENAMETOOLONG);
  std::string_view rest = WithoutTrailingSlashes(dir);
  std::string_view last = rest.substr(rest.find_last_of('/') + 1);
  if (last == "." || last == "..") {
    return base::Error("mount point " + dir + " does not end in a name");
  }
  std::vector<std::string> steps = lexicalSteps(rest);
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    if (AtOrBelow(steps[i], steps.back())) {
      return base::Error("mount point " + dir + " passes through its own directory");
    }
  }
  return {};
}

base::Result<std::optional<std::uint64_t>> MountTargetId(const std::string& dir,
                                                         MountIdSource& mounts) {
  const std::string own_name(WithoutTrailingSlashes(dir));
  UniqueFd fd(::open(own_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return NoMount();
    return base::ErrnoError("open " + dir, errno);
  }
  UniqueFd parent(::openat(fd.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent) return base::ErrnoError("open " + dir + "/..", errno);
  auto own = mounts.MountIdOf(fd.get());
  if (!own) return own.error();
  auto above = mounts.MountIdOf(parent.get());
  if (!above) return above.error();
  struct stat here;
  struct stat up;
  if (::fstat(fd.get(), &here) != 0 || ::fstat(parent.get(), &up) != 0) {
    return base::ErrnoError("stat " + dir, errno);
  }
  // The root directory is its own parent, and no mount of ours.
  if (here.st_dev == up.st_dev && here.st_ino == up.st_ino) return NoMount();
  if (*own == *above) return NoMount();
  return std::optional<std::uint64_t>(*own);
}

base::Result<bool> isMountPointMounted(const std::string& dir, Runner& runner,
                                       MountIdSource& mounts) {
  RunOutput run = runner.Run(Command{{"findmnt", PathArgument(dir)}, Output::Discard});
  if (!run.ok()) {
    if (run.status && run.status->exited() && run.status->exit_code() == 1) return false;
    return *run.error;
  }
  // findmnt also answers for a source, a device node or a link; only a real mount target counts.
  auto target = MountTargetId(dir, mounts);
  return target && target->has_value();
}

base::Result<void> MountNFS(const std::string& source, const std::string& dir, Runner& runner,
                            MountIdSource& mounts, MountAttempt* attempt) {
  if (!source.empty() && source.front() == '-') {
    return base::Errorf("nfs source %q begins with \"-\"", source);
  }
  if (auto spelled = CheckMountPointSpelling(dir); !spelled) return spelled.error();
  // Only a clear "yes" counts: when findmnt cannot tell, we go on as if nothing were mounted.
  auto mounted = isMountPointMounted(dir, runner, mounts);
  if (mounted && *mounted) {
    auto unmounted = UnmountNFS(dir, runner, mounts);
    if (!unmounted) return base::Errorf("unmount existing nfs failed: %v", unmounted.error());
  }
  auto usable = checkMountDir(dir);
  if (!usable) return usable.error();
  std::vector<std::string> created;
  auto info = Stat(dir);
  if (!info && IsNotExist(info.error())) {
    created = missingDirs(dir);
    auto made = MkdirAll(dir, kDirMode);
    if (!made) return made.error();
  }
  if (attempt != nullptr) {
    auto before = MountTargetId(dir, mounts);
    attempt->mounted_before = before ? *before : NoMount();
    attempt->ran_mount_tool = true;
    const std::string own_name(WithoutTrailingSlashes(dir));
    attempt->directory.Reset(
        ::open(own_name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  RunOutput run = runner.Run(
      Command{{"sudo", "mount", "-t", "nfs", "-v", source, PathArgument(dir)}});
  if (!run.ok()) return base::Errorf("mount nfs fail. err: %v, output: %v", *run.error, run.output);
  // A mount that exits 0 without mounting would have us list the bare directory as the export.
  auto target = MountTargetId(dir, mounts);
  if (!target || !target->has_value()) {
    for (const std::string& made : created) static_cast<void>(::rmdir(made.c_str()));
    return base::Errorf("mount nfs fail. err: %s, output: %v",
                        "nothing is mounted on " + dir + " after the mount", run.output);
  }
  return {};
}

base::Result<void> UnmountNFS(const std::string& dir, Runner& runner, MountIdSource& mounts) {
  auto target = MountTargetId(dir, mounts);
  if (!target) return base::Errorf("卸载nfs失败: %v, 输出: %s", target.error(), "");
  if (!target->has_value()) {
    return base::Errorf("卸载nfs失败: %s, 输出: %s", dir + " is not a mount point", "");
  }
  RunOutput run = runner.Run(Command{{"sudo", "umount", PathArgument(dir)}, Output::Combined,
                                     OnInterrupt::Finish});
  if (!run.ok()) return base::Errorf("卸载nfs失败: %v, 输出: %s", *run.error, run.output);
  // Only an empty directory goes: whatever lies below it now was there before the export.
  auto removed = removeEmptyDir(dir);
  if (!removed) return base::Errorf("删除路径失败: %v", removed.error());
  return {};
}

}  // namespace vexmar::utils
