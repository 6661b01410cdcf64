#include "logger/writer.hpp"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/interrupt_state.hpp"

namespace vexmar::logger {

namespace {

// Whether `size` bytes go to `fd` at once, without waiting for a reader. A pipe tells how much
// room it has left; a socket does not, so there only what a pipe would take at once (PIPE_BUF)
// is trusted. Files and devices never wait for a reader.
bool goesAtOnce(int fd, std::size_t size) {
  if (base::WaitFd(fd, POLLOUT, 0) != base::Readiness::Ready) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  if (S_ISFIFO(st.st_mode)) {
    int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    int queued = 0;
    if (capacity < 0 || ::ioctl(fd, FIONREAD, &queued) != 0) return size <= PIPE_BUF;
    return queued <= capacity && size <= static_cast<std::size_t>(capacity - queued);
  }
  if (S_ISSOCK(st.st_mode)) return size <= PIPE_BUF;
  return true;
}

}  // namespace

int LockedWriter::Write(std::string_view bytes) {
  const std::lock_guard<std::mutex> lock(mutex_);
  while (!bytes.empty()) {
    if (base::PendingInterrupt() != 0) {
      // The process is unwinding and must not wait for a reader: the line goes whole or not at
      // all, so no torn line runs into whatever is written after it.
      if (!goesAtOnce(fd_, bytes.size())) return 0;
    } else if (base::WaitFd(fd_, POLLOUT, -1) != base::Readiness::Ready) {
      // Wait first, so a signal that arrives meanwhile finds us in poll, not asleep in write.
      continue;
    }
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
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
