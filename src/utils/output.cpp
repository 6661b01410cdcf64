#include "utils/output.hpp"

#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/interrupt_state.hpp"
#include "utils/interrupt.hpp"

namespace vexmar::utils {
namespace {

// A pipe that polls writable takes this much without blocking, so a signal can never find us
// asleep inside write() with no way out.
constexpr std::size_t kPipeChunk = PIPE_BUF;
// Files never block for long: larger pieces, fewer calls.
constexpr std::size_t kFileChunk = 1 << 20;

}  // namespace

OutputWriter::OutputWriter(std::FILE* stream) : stream_(stream) {
  fd_ = stream_ != nullptr ? ::fileno(stream_) : -1;
  struct stat info {};
  regular_file_ = fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

base::Result<void> OutputWriter::Write(std::string_view text) {
  if (reader_gone_) return {};
  if (PendingInterrupt() != 0) return InterruptedError();
  if (auto flushed = flushStdio(); !flushed || reader_gone_) return flushed;
  if (text.empty()) return {};
  return fd_ >= 0 ? writeFd(text) : writeStream(text);
}

base::Result<void> OutputWriter::flushStdio() {
  if (stream_ == nullptr || std::fflush(stream_) == 0) return {};
  int errnum = errno;
  std::clearerr(stream_);
  if (errnum == EINTR && PendingInterrupt() != 0) return InterruptedError();
  return failed(errnum);
}

base::Result<void> OutputWriter::writeStream(std::string_view text) {
  // A stream without a descriptor (memory): stdio does the work, its error is ours.
  if (std::fwrite(text.data(), 1, text.size(), stream_) == text.size() &&
      std::fflush(stream_) == 0) {
    return {};
  }
  int errnum = errno != 0 ? errno : EIO;
  std::clearerr(stream_);
  return failed(errnum);
}

base::Result<void> OutputWriter::writeFd(std::string_view text) {
  while (!text.empty()) {
    if (PendingInterrupt() != 0) return InterruptedError();
    if (!regular_file_ && base::WaitFd(fd_, POLLOUT, -1) != base::Readiness::Ready) continue;
    std::size_t piece = std::min(text.size(), regular_file_ ? kFileChunk : kPipeChunk);
    ssize_t n = ::write(fd_, text.data(), piece);
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return failed(errno);
    }
  }
  return {};
}

base::Result<void> OutputWriter::failed(int errnum) {
  if (errnum == EPIPE) {
    // The reader went away (`| head -1`): what is left is dropped and the command succeeds.
    reader_gone_ = true;
    return {};
  }
  return base::ErrnoError("write standard output", errnum);
}

base::Result<void> WriteOutput(std::FILE* stream, std::string_view text) {
  OutputWriter writer(stream);
  return writer.Write(text);
}

}  // namespace vexmar::utils
