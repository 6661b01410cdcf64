#pragma once

#include <chrono>
#include <string>

#include "base/result.hpp"
#include "utils/unique_fd.hpp"

namespace vexmar::utils {

// How long a run waits for another run to let go of the same mount point.
inline constexpr std::chrono::seconds kMountLockWait{10};

// An exclusive lock on one mount point, shared by every run on the host: two runs never mount,
// list or unmount the same directory at once. The lock file lives in /run/lock (else the
// temporary directory) and is named after the directory's canonical path.
class MountLock {
 public:
  // Waits up to `wait` for the lock on `dir`; a deferred signal ends the wait at once.
  static base::Result<MountLock> Acquire(const std::string& dir,
                                         std::chrono::milliseconds wait = kMountLockWait);

  // The lock file's path for `dir`.
  static std::string LockPath(const std::string& dir);

 private:
  explicit MountLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;  // closing it lets go of the lock
};

}  // namespace vexmar::utils
