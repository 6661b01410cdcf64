#pragma once

namespace vexmar::base {

// The process-wide record of a deferred signal and the wake pipe that signal handlers write to,
// so that blocked waits (children, pipes, the log) return at once. Lives in base so the log can
// consult it; utils/interrupt.hpp is the face the rest of the program uses.

// How a wait for a descriptor ended.
enum class Readiness {
  Ready,    // the descriptor is ready (or in error, which the next call reports)
  Woken,    // a signal handler wrote to the wake pipe
  TimedOut  // the time given passed first
};

// Creates the wake pipe once; false when the system refuses one.
bool OpenWakePipe();
// Records `sig` as the pending interrupt unless one is pending already, then wakes waiters.
// Async-signal-safe.
void RecordInterrupt(int sig);
// Wakes every waiter without recording anything (a child ended). Async-signal-safe.
void WakeWaiters();
// The signal recorded by RecordInterrupt, or 0.
int PendingInterrupt();
// Forgets the recorded signal; for tests that record one by hand.
void ClearInterrupt();
// Waits until `fd` is ready for `events` (poll events), a wake arrives, or `timeout_ms`
// milliseconds pass (-1: no limit). Without a wake pipe (no handlers installed) it returns within
// 10 ms as if woken.
Readiness WaitFd(int fd, short events, int timeout_ms);

}  // namespace vexmar::base
