#include "config/file_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/scope_exit.hpp"

namespace vexmar::config {

base::Result<std::string> ReadConfigFileText(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return base::ErrnoError("open " + path, errno);
  base::ScopeExit closeGuard([fd] { ::close(fd); });
  struct stat info {};
  if (::fstat(fd, &info) != 0) return base::ErrnoError("read " + path, errno);
  if (S_ISDIR(info.st_mode)) return base::ErrnoError("read " + path, EISDIR);
  if (!S_ISREG(info.st_mode)) return base::Error("read " + path + ": not a regular file");
  if (static_cast<std::size_t>(info.st_size) > kMaxConfigBytes) {
    return base::ErrnoError("read " + path, EFBIG);
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t filled = 0;
  // The file may grow or shrink while it is read; stop at its end or at the size limit.
  while (true) {
    if (filled == text.size()) {
      if (text.size() >= kMaxConfigBytes) {
        char probe;
        ssize_t more = ::read(fd, &probe, 1);
        if (more > 0) return base::ErrnoError("read " + path, EFBIG);
        break;
      }
      text.resize(std::min(kMaxConfigBytes, text.size() + 4096));
    }
    ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return base::ErrnoError("read " + path, errno);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  text.resize(filled);
  return text;
}

}  // namespace vexmar::config
