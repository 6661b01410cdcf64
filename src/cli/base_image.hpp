#pragma once

#include <string>

#include "base/result.hpp"
#include "config/config.hpp"
#include "utils/fs.hpp"
#include "utils/process.hpp"

namespace vexmar::cli {

// The host files that tell which base image a host was installed from.
struct HostFiles {
  std::string imgversion = "/etc/imgversion";
  std::string motd = "/etc/motd";
  std::string os_release = "/etc/os-release";
};

// Largest identification file read; a bigger one fails like an unreadable file. These files hold
// a few lines. The name taken from one grows up to six times on its way out (escapes in the log
// line and the document), and that must stay far inside the process's memory budget.
inline constexpr std::size_t kMaxHostFileBytes = 1024 * 1024;

// The first image name in the file at `path`, with ".qcow2" and then ".sqfs" cut out once.
// Logs the attempt, and why it failed.
base::Result<std::string> getBaseImgName(const std::string& path);

// The first double-quoted VERSION_ID value in the file at `path`. Logs nothing.
base::Result<std::string> getOSVersion(const std::string& path);

// Sets `conf.base_image` to the host's base image: the name found in the host files, checked
// against the host's version and confirmed against the image server's export. Logs every
// problem and never fails.
void updateConfBaseImgName(config::Config& conf);
// The same, reading `files`, running the mount tools through `runner` and asking `mounts` what
// is mounted where.
void updateConfBaseImgName(config::Config& conf, const HostFiles& files, utils::Runner& runner,
                           utils::MountIdSource& mounts = utils::SystemMountIds());

// Mounts the image server's export on a fresh temporary directory and keeps `conf.base_image`
// when an image directory's name contains it; otherwise takes the default image of the version
// in `os_release_path`. Unmounts and removes the directory on every way out.
base::Result<void> resolveBaseImage(config::Config& conf, const std::string& os_release_path,
                                    utils::Runner& runner = utils::DefaultRunner(),
                                    utils::MountIdSource& mounts = utils::SystemMountIds());

}  // namespace vexmar::cli
