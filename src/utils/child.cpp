#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/interrupt_state.hpp"
#include "utils/process.hpp"

namespace vexmar::utils {

Child::Child(pid_t pid, UniqueFd output, OnInterrupt on_interrupt)
    : pid_(pid), output_(std::move(output)), on_interrupt_(on_interrupt) {}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::move(other.output_)),
      on_interrupt_(other.on_interrupt_),
      status_(std::exchange(other.status_, std::nullopt)),
      wait_error_(std::exchange(other.wait_error_, std::nullopt)),
      escalation_(std::exchange(other.escalation_, {})),
      buffer_(std::move(other.buffer_)),
      start_(std::exchange(other.start_, 0)),
      eof_(std::exchange(other.eof_, false)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    reset();
    pid_ = std::exchange(other.pid_, -1);
    output_ = std::move(other.output_);
    on_interrupt_ = other.on_interrupt_;
    status_ = std::exchange(other.status_, std::nullopt);
    wait_error_ = std::exchange(other.wait_error_, std::nullopt);
    escalation_ = std::exchange(other.escalation_, {});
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

void Child::reapIfEnded() {
  if (pid_ <= 0 || status_ || wait_error_) return;
  int raw = 0;
  pid_t got = ::waitpid(pid_, &raw, WNOHANG);
  if (got == pid_) {
    status_ = ExitStatus::FromWaitStatus(raw);
  } else if (got < 0 && errno != EINTR) {
    wait_error_ = base::ErrnoError("wait", errno);
    pid_ = -1;  // not ours to signal any more
  }
}

void Child::escalate() {
  if (pid_ <= 0 || status_ || base::PendingInterrupt() == 0) return;
  Clock::time_point now = Clock::now();
  if (!escalation_.noticed) {
    escalation_.noticed = true;
    escalation_.term_at = on_interrupt_ == OnInterrupt::Terminate ? now : now + kFinishGrace;
  }
  // Until it is reaped the pid stays ours, so neither signal can hit another process.
  if (!escalation_.termed && now >= escalation_.term_at) {
    ::kill(pid_, SIGTERM);
    escalation_.termed = true;
    escalation_.kill_at = now + kKillGrace;
  }
  if (escalation_.termed && !escalation_.killed && now >= escalation_.kill_at) {
    ::kill(pid_, SIGKILL);
    escalation_.killed = true;
  }
}

bool Child::superviseOnce(int fd) {
  reapIfEnded();
  escalate();
  // Ended: no more wake-ups will come from the child, so never sleep on a pipe it may have
  // left to another process while we have to unwind.
  if ((status_ || wait_error_) && (fd < 0 || base::PendingInterrupt() != 0)) return false;
  int timeout_ms = -1;
  if (escalation_.noticed && !escalation_.killed && !status_) {
    Clock::time_point due = escalation_.termed ? escalation_.kill_at : escalation_.term_at;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    timeout_ms = static_cast<int>(std::max<decltype(left)>(left, 0));
  }
  return base::WaitFd(fd, POLLIN, timeout_ms) == base::Readiness::Ready;
}

bool Child::readChunk() {
  char chunk[8192];
  ssize_t n = ::read(output_.get(), chunk, sizeof chunk);
  if (n > 0) {
    buffer_.append(chunk, static_cast<std::size_t>(n));
  } else if (n == 0) {
    eof_ = true;
  } else if (errno != EINTR && errno != EAGAIN) {
    return false;
  }
  return true;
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
    if (base::PendingInterrupt() != 0 &&
        (on_interrupt_ == OnInterrupt::Terminate || status_ || wait_error_)) {
      escalate();
      break;
    }
    if (superviseOnce(output_.get()) && !readChunk()) break;
  }
  // A read error, an overlong line or an interrupt ends the output for good.
  eof_ = true;
  buffer_.clear();
  start_ = 0;
  return false;
}

void Child::ReadToEnd(std::string& out) {
  while (output_ && !eof_) {
    // After the child's end a process it left behind may hold the pipe: not worth waiting for
    // once we have to unwind. What the child itself wrote is already there: take it.
    if (base::PendingInterrupt() != 0 && (status_ || wait_error_)) {
      while (!eof_ && base::WaitFd(output_.get(), POLLIN, 0) == base::Readiness::Ready &&
             readChunk()) {
      }
      out.append(buffer_, start_, std::string::npos);
      buffer_.clear();
      start_ = 0;
      break;
    }
    if (superviseOnce(output_.get()) && !readChunk()) break;
    out.append(buffer_, start_, std::string::npos);
    buffer_.clear();
    start_ = 0;
  }
  output_.Reset();
}

void Child::Kill() {
  // Until it is reaped the pid stays ours, so this can never hit another process.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    escalation_.killed = true;
  }
}

base::Result<ExitStatus> Child::Wait() {
  if (status_) return *status_;
  if (wait_error_) return *wait_error_;
  if (pid_ <= 0) return base::Error("wait: no child");
  // Close our end first: a child still writing (say, past an overlong line we stopped reading)
  // then gets a broken pipe instead of blocking on a full one while we wait for it.
  output_.Reset();
  while (!status_ && !wait_error_) superviseOnce(-1);
  if (wait_error_) return *wait_error_;
  return *status_;
}

}  // namespace vexmar::utils
