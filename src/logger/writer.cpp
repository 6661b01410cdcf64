#include "logger/writer.hpp"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/interrupt_state.hpp"

namespace vexmar::logger {

int LockedWriter::Write(std::string_view bytes) {
  const std::lock_guard<std::mutex> lock(mutex_);
  while (!bytes.empty()) {
    ssize_t n = 0;
    if (base::PendingInterrupt() != 0) {
      // The process is unwinding: only what goes without waiting is written. A pipe that polls
      // writable takes PIPE_BUF bytes at once; the rest of a line that would block is dropped.
      if (base::WaitFd(fd_, POLLOUT, 0) != base::Readiness::Ready) return 0;
      n = ::write(fd_, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    } else {
      // Wait first, so a signal that arrives meanwhile finds us in poll, not asleep in write.
      if (base::WaitFd(fd_, POLLOUT, -1) != base::Readiness::Ready) continue;
      n = ::write(fd_, bytes.data(), bytes.size());
    }
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

void LockedWriter::Sync() {
  const std::lock_guard<std::mutex> lock(mutex_);
  (void)::fsync(fd_);
}

}  // namespace vexmar::logger
