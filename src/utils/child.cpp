#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "utils/process.hpp"

namespace vexmar::utils {

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::move(other.output_)),
      status_(std::exchange(other.status_, std::nullopt)),
      buffer_(std::move(other.buffer_)),
      start_(std::exchange(other.start_, 0)),
      eof_(std::exchange(other.eof_, false)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    reset();
    pid_ = std::exchange(other.pid_, -1);
    output_ = std::move(other.output_);
    status_ = std::exchange(other.status_, std::nullopt);
    buffer_ = std::move(other.buffer_);
    start_ = std::exchange(other.start_, 0);
    eof_ = std::exchange(other.eof_, false);
  }
  return *this;
}

Child::~Child() { reset(); }

void Child::reset() {
  // A forgotten child is killed and reaped here, never left as a zombie.
  if (pid_ > 0 && !status_) {
    Kill();
    (void)Wait();
  }
  output_.Reset();
  pid_ = -1;
}

bool Child::ReadLine(std::string& line) {
  for (;;) {
    std::string_view pending(buffer_.data() + start_, buffer_.size() - start_);
    std::size_t newline = pending.find('\n');
    if (newline != std::string_view::npos || (eof_ && !pending.empty())) {
      std::size_t length = newline == std::string_view::npos ? pending.size() : newline;
      if (length > kMaxLine) break;
      line.assign(pending.substr(0, length));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      start_ += newline == std::string_view::npos ? length : length + 1;
      return true;
    }
    if (eof_ || !output_ || pending.size() > kMaxLine) break;
    if (start_ > 0) {
      buffer_.erase(0, start_);
      start_ = 0;
    }
    char chunk[4096];
    ssize_t n = ::read(output_.get(), chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0) {
      eof_ = true;
    } else if (errno != EINTR) {
      break;
    }
  }
  // A read error or an overlong line ends the output for good.
  eof_ = true;
  buffer_.clear();
  start_ = 0;
  return false;
}

void Child::Kill() {
  // Until it is reaped the pid stays ours, so this can never hit another process.
  if (pid_ > 0 && !status_) ::kill(pid_, SIGKILL);
}

base::Result<ExitStatus> Child::Wait() {
  if (status_) return *status_;
  if (pid_ <= 0) return base::Error("wait: no child");
  // Close our end first: a child still writing (say, past an overlong line we stopped reading)
  // then gets a broken pipe instead of blocking on a full one while we wait for it.
  output_.Reset();
  int raw = 0;
  while (::waitpid(pid_, &raw, 0) < 0) {
    if (errno != EINTR) {
      int saved = errno;
      pid_ = -1;  // not ours to signal any more
      return base::ErrnoError("wait", saved);
    }
  }
  status_ = ExitStatus::FromWaitStatus(raw);
  return *status_;
}

}  // namespace vexmar::utils
