#pragma once

#include <string>

#include "base/result.hpp"
#include "utils/process.hpp"

namespace vexmar::utils {

// Mounts the NFS export `source` on `dir` through "sudo mount -t nfs -v", first clearing a
// mount already on `dir` and creating `dir` with its parents (mode 0755) when it is missing.
base::Result<void> MountNFS(const std::string& source, const std::string& dir,
                            Runner& runner = DefaultRunner());

// Whether `dir` is a mount point, by findmnt's exit status (0 yes, 1 no); any other outcome is
// "not mounted" together with the run's error.
base::Result<bool> isMountPointMounted(const std::string& dir, Runner& runner = DefaultRunner());

// Unmounts `dir` through "sudo umount", then removes it with everything below it.
base::Result<void> UnmountNFS(const std::string& dir, Runner& runner = DefaultRunner());

}  // namespace vexmar::utils
