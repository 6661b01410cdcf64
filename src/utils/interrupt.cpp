#include "utils/interrupt.hpp"

#include <signal.h>

#include <atomic>
#include <csignal>

#include "utils/process.hpp"

namespace vexmar::utils {

namespace {

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t pendingSignal = 0;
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
  if (pendingSignal == 0) pendingSignal = sig;
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  // Restarted calls keep reads and waits for children going; the code checks between steps.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int sig : kInterruptSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kInterruptSignals) {
    struct sigaction old {};
    // A signal the parent told us to ignore stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
}

int PendingInterrupt() { return pendingSignal; }

base::Error InterruptedError() {
  return base::Error("interrupted by signal: " + SignalName(pendingSignal));
}

InterruptDeferral::InterruptDeferral() { deferralDepth.fetch_add(1); }

InterruptDeferral::~InterruptDeferral() {
  if (deferralDepth.fetch_sub(1) == 1 && pendingSignal != 0) dieOf(pendingSignal);
}

}  // namespace vexmar::utils
