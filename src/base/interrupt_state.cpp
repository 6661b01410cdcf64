#include "base/interrupt_state.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace vexmar::base {
namespace {

// Lock-free atomics only: both are touched from signal handlers.
std::atomic<int> pendingSignal{0};
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};

static_assert(std::atomic<int>::is_always_lock_free);

// Moves `fd` above the standard descriptors: with 0..2 closed at start, the pipe would
// otherwise stand in for standard output.
int clearOfStdio(int fd) {
  if (fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

void drainWakePipe(int fd) {
  char sink[64];
  while (::read(fd, sink, sizeof sink) > 0) {
  }
}

}  // namespace

bool OpenWakePipe() {
  if (wakeRead.load() >= 0) return true;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  int read_end = clearOfStdio(fds[0]);
  int write_end = clearOfStdio(fds[1]);
  if (read_end < 0 || write_end < 0) {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
    return false;
  }
  wakeWrite.store(write_end);
  wakeRead.store(read_end);
  return true;
}

void RecordInterrupt(int sig) {
  int none = 0;
  pendingSignal.compare_exchange_strong(none, sig);
  WakeWaiters();
}

void WakeWaiters() {
  int saved = errno;
  int fd = wakeWrite.load();
  // A full pipe already holds a wake-up; nothing is lost by dropping this one.
  if (fd >= 0) {
    [[maybe_unused]] ssize_t written = ::write(fd, "x", 1);
  }
  errno = saved;
}

int PendingInterrupt() { return pendingSignal.load(); }

void ClearInterrupt() { pendingSignal.store(0); }

Readiness WaitFd(int fd, short events, int timeout_ms) {
  constexpr int kFallbackMs = 10;
  int wake = wakeRead.load();
  pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
  nfds_t count = wake >= 0 ? 2 : 1;
  int wait_ms = timeout_ms;
  if (wake < 0 && (wait_ms < 0 || wait_ms > kFallbackMs)) wait_ms = kFallbackMs;
  int rc = ::poll(fds, count, wait_ms);
  if (rc < 0) return Readiness::Woken;  // EINTR: a handler ran; the caller looks again
  if (count == 2 && fds[1].revents != 0) drainWakePipe(wake);
  if (fds[0].revents != 0) return Readiness::Ready;
  if (count == 2 && fds[1].revents != 0) return Readiness::Woken;
  return (wake < 0 && wait_ms != timeout_ms) ? Readiness::Woken : Readiness::TimedOut;
}

}  // namespace vexmar::base
