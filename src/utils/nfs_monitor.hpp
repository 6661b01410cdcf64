#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "utils/fs.hpp"
#include "utils/process.hpp"
#include "utils/unique_fd.hpp"

namespace vexmar::utils {

// `path` as handed to a host tool: one that begins with "-" gets "./" in front, so no tool can
// read a configured word as an option.
std::string PathArgument(const std::string& path);

// Refuses a spelling of a mount point that need not lead to the mount once it is there, so the
// mount could be neither checked nor undone: one that ends in "." or "..", or whose walk reaches
// its own directory before the end ("m/x/../../m"). A text whose full path (from the working
// directory, when relative) takes PATH_MAX bytes or more names no directory the tools can
// unmount.
base::Result<void> CheckMountPointSpelling(const std::string& dir);

// The mount id of `dir` when it is a real directory (not a symbolic link) on which a file system
// is mounted, nothing when it is not; an error when it cannot be told.
base::Result<std::optional<std::uint64_t>> MountTargetId(const std::string& dir,
                                                         MountIdSource& mounts = SystemMountIds());

// How far a MountNFS call got: whether it ran the mount tool, what was mounted on the directory
// just before it did, and the directory itself, held open (O_PATH) so that the mount on it can
// be found after its path changed.
struct MountAttempt {
  bool ran_mount_tool = false;
  std::optional<std::uint64_t> mounted_before;
  UniqueFd directory;
};

// Mounts the NFS export `source` on `dir` through "sudo mount -t nfs -v", first clearing a
// mount already on `dir` and creating `dir` with its parents (mode 0755) when it is missing.
// Refuses a source that begins with "-" and a `dir` CheckMountPointSpelling refuses, before any
// tool runs, and a `dir` that is a symbolic link (a final "/" included) or no directory,
// and checks afterwards that a file system really is mounted on `dir`.
base::Result<void> MountNFS(const std::string& source, const std::string& dir,
                            Runner& runner = DefaultRunner(),
                            MountIdSource& mounts = SystemMountIds(),
                            MountAttempt* attempt = nullptr);

// Whether `dir` is a mount point: findmnt must say so (exit status 0; 1 is no, anything else "not
// mounted" with the run's error) and `dir` must be a real directory that is itself a mount target,
// so a source text, a device node or a symbolic link never counts.
base::Result<bool> isMountPointMounted(const std::string& dir, Runner& runner = DefaultRunner(),
                                       MountIdSource& mounts = SystemMountIds());

// Unmounts `dir` through "sudo umount", then removes it when it is empty. Refuses to unmount a
// `dir` that is not itself a mount target; anything found below it after the unmount is not the
// export's, so it stays and the removal fails.
base::Result<void> UnmountNFS(const std::string& dir, Runner& runner = DefaultRunner(),
                              MountIdSource& mounts = SystemMountIds());

}  // namespace vexmar::utils
