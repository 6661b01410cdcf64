#include "utils/interrupt.hpp"

#include <signal.h>

#include <atomic>

#include "base/interrupt_state.hpp"
#include "utils/process.hpp"

namespace vexmar::utils {

namespace {

// Every catchable signal whose default action ends the process; SIGPIPE is ignored instead.
constexpr int kInterruptSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
                                     SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

std::atomic<int> deferralDepth{0};

// Restores the default action and delivers `sig` again: the process ends as the signal says.
void dieOf(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
}

void onInterrupt(int sig) {
  if (deferralDepth.load() == 0) dieOf(sig);
  base::RecordInterrupt(sig);
}

void onChildEnded(int /*sig*/) { base::WakeWaiters(); }

}  // namespace

void InstallInterruptHandlers() {
  base::OpenWakePipe();
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  // No SA_RESTART: a blocked read, write or wait returns EINTR, and its caller looks at the
  // pending signal instead of sleeping on.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  for (int sig : kInterruptSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kInterruptSignals) {
    struct sigaction old {};
    // A signal the parent told us to ignore stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }

  struct sigaction child {};
  child.sa_handler = onChildEnded;
  // Restarted: an ended child must not disturb unrelated calls; waits poll the wake pipe.
  child.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigemptyset(&child.sa_mask);
  ::sigaction(SIGCHLD, &child, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGCHLD);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

int PendingInterrupt() { return base::PendingInterrupt(); }

base::Error InterruptedError() {
  return base::Error("interrupted by signal: " + SignalName(base::PendingInterrupt()));
}

InterruptDeferral::InterruptDeferral() { deferralDepth.fetch_add(1); }

InterruptDeferral::~InterruptDeferral() {
  // Read after the decrement: a signal in between finds no deferral and ends us itself.
  if (deferralDepth.fetch_sub(1) == 1 && base::PendingInterrupt() != 0) {
    dieOf(base::PendingInterrupt());
  }
}

}  // namespace vexmar::utils
