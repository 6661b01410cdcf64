#pragma once

#include <mutex>
#include <string_view>

namespace vexmar::logger {

// A file descriptor with its own lock, so lines of concurrent callers never interleave.
class LockedWriter {
 public:
  explicit LockedWriter(int fd) : fd_(fd) {}

  // Writes all of `bytes` in one write while holding the lock, waiting while a non-blocking
  // descriptor is full; 0 on success, else the errno of the failed write. With a deferred
  // signal pending nothing waits: a line that cannot be written whole at once is dropped, and
  // that counts as success, since the process is on its way out and must not hang on a full
  // pipe.
  int Write(std::string_view bytes);
  // Asks the system to commit the descriptor to its device; failures (terminals, pipes)
  // are ignored.
  void Sync();

 private:
  int fd_;
  std::mutex mutex_;
};

}  // namespace vexmar::logger
