#include "cli/base_image.hpp"

#include <unistd.h>

#include <string_view>
#include <utility>
#include <vector>

#include "cli/base_image_tables.hpp"
#include "logger/logger.hpp"
#include "utils/fs.hpp"
#include "utils/interrupt.hpp"
#include "utils/scoped_mount.hpp"

namespace vexmar::cli {
namespace {

// Owns the temporary mount directory: removes it at scope end when it is empty. It is made
// empty by us, so anything still below it belongs to a mount that would not go.
class TempMountDir {
 public:
  explicit TempMountDir(std::string path) : path_(std::move(path)) {}
  TempMountDir(const TempMountDir&) = delete;
  TempMountDir& operator=(const TempMountDir&) = delete;
  ~TempMountDir() { static_cast<void>(::rmdir(path_.c_str())); }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// True when a directory of its own (not a link to one) in `dir` has a name containing `image`.
// Scans without keeping the names: an export may hold hundreds of thousands of entries.
base::Result<bool> hasImageDir(const std::string& dir, std::string_view image) {
  bool found = false;
  base::Result<void> scanned =
      utils::ForEachEntry(dir, [&](std::string_view name, utils::FileType type) {
        if (type == utils::FileType::Directory && name.find(image) != std::string_view::npos) {
          found = true;
        }
        return base::Result<void>();
      });
  if (!scanned) return scanned.error();
  return found;
}

// Replaces `conf.base_image` by "unknown" when it lacks the family prefix of the host's version.
void checkAgainstVersion(config::Config& conf, const std::string& os_release_path) {
  base::Result<std::string> version = getOSVersion(os_release_path);
  if (!version) {
    logger::sugaredLogger->Warn(os_release_path, "解析基础镜像失败:", version.error());
    return;
  }
  std::optional<std::string_view> prefix = FamilyPrefix(*version);
  if (!prefix || conf.base_image.find(*prefix) != std::string::npos) return;
  logger::sugaredLogger->Warn("基础镜像名称与", os_release_path, "中的版本号不一致，使用",
                              os_release_path, "中的版本号");
  conf.base_image = "unknown";
}

}  // namespace

base::Result<std::string> getBaseImgName(const std::string& path) {
  logger::sugaredLogger->Info("尝试从文件", path, "获取基础镜像名称");
  base::Result<std::string> content = utils::ReadFile(path, kMaxHostFileBytes);
  if (!content) {
    logger::sugaredLogger->Warn("读取", path, "失败:", content.error());
    return content.error();
  }
  std::optional<std::string_view> name = FindImageName(*content);
  if (!name) {
    logger::sugaredLogger->Warn("无法从文件", path, "内容中提取基础镜像名称");
    return base::Error("无法从文件内容中提取基础镜像名称");
  }
  return CleanImageName(*name);
}

base::Result<std::string> getOSVersion(const std::string& path) {
  base::Result<std::string> content = utils::ReadFile(path, kMaxHostFileBytes);
  if (!content) return content.error();
  std::optional<std::string_view> version = FindVersionId(*content);
  if (!version) return base::Error("未找到VERSION_ID字段");
  return std::string(*version);
}

void updateConfBaseImgName(config::Config& conf) {
  updateConfBaseImgName(conf, HostFiles{}, utils::DefaultRunner());
}

void updateConfBaseImgName(config::Config& conf, const HostFiles& files, utils::Runner& runner,
                           utils::MountIdSource& mounts) {
  base::Result<std::string> name = getBaseImgName(files.imgversion);
  if (!name) name = getBaseImgName(files.motd);
  if (name) {
    conf.base_image = *name;
  } else {
    logger::sugaredLogger->Error("获取基础镜像名称失败:", name.error());
    conf.base_image = "unknown";
  }
  checkAgainstVersion(conf, files.os_release);
  base::Result<void> resolved = resolveBaseImage(conf, files.os_release, runner, mounts);
  if (!resolved) logger::sugaredLogger->Error("解析基础镜像失败:", resolved.error());
}

base::Result<void> resolveBaseImage(config::Config& conf, const std::string& os_release_path,
                                    utils::Runner& runner, utils::MountIdSource& mounts) {
  // Outlives the guards below: an interrupt waits until the export is unmounted and the
  // directory removed, then ends the process with the same signal.
  utils::InterruptDeferral deferral;
  base::Result<std::string> made = utils::MakeTempDir("", "nfs_mount_");
  if (!made) return base::Prefix("创建临时挂载点失败: ", made.error());
  // Declared in the order of taking: the mount is released before the directory.
  TempMountDir dir(std::move(*made));
  if (utils::PendingInterrupt() != 0) return utils::InterruptedError();
  const config::BaseNfsServer& server = conf.base_nfs_server;
  utils::ScopedMount mount(runner, mounts);
  base::Result<void> mounted = mount.Mount(server.url + ":" + server.remote_dir, dir.path(),
                                           utils::MountDir::Private);
  if (!mounted) return base::Prefix("挂载NFS失败: ", mounted.error());
  if (utils::PendingInterrupt() != 0) return utils::InterruptedError();

  base::Result<bool> found = hasImageDir(dir.path(), conf.base_image);
  if (!found) return base::Prefix("读取NFS目录失败: ", found.error());
  if (base::Result<void> held = mount.CheckHeld(); !held) {
    return base::Prefix("读取NFS目录失败: ", held.error());
  }
  if (*found) return {};

  logger::sugaredLogger->Info("未找到匹配镜像，使用默认值");
  base::Result<std::string> version = getOSVersion(os_release_path);
  if (!version) return base::Prefix("获取系统版本失败: ", version.error());
  std::optional<std::string_view> image = DefaultImage(*version);
  if (!image) return base::Error("未知的系统版本: " + *version);
  conf.base_image = *image;
  return {};
}

}  // namespace vexmar::cli
