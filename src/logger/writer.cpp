#include "logger/writer.hpp"

#include <unistd.h>

#include <cerrno>

namespace vexmar::logger {

int LockedWriter::Write(std::string_view bytes) {
  const std::lock_guard<std::mutex> lock(mutex_);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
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
