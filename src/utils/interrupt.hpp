#pragma once

#include "base/result.hpp"

namespace vexmar::utils {

// Handles every signal that would end the process and can be caught: HUP, INT, QUIT, TERM,
// USR1, USR2, ALRM, VTALRM, PROF, XCPU and XFSZ (a signal the parent set to be ignored stays
// ignored). Outside any InterruptDeferral the process dies of the signal at once, as if no
// handler were installed. Inside one, the signal is only recorded and blocked calls return: the
// code notices it at its next check, unwinds through its guards (unmount, then removal), and the
// outermost deferral then dies of the same signal, so the parent still sees it. Also watches
// for ended children, so waits for them need no polling loop.
void InstallInterruptHandlers();

// The signal recorded while a deferral was active, or 0.
int PendingInterrupt();

// "interrupted by signal: NAME" for the pending signal: what a step returns to unwind its guards.
base::Error InterruptedError();

// Defers interrupts while resources that must be released are held. Declare it before the
// guards of those resources, so that it ends after they have released them.
class InterruptDeferral {
 public:
  InterruptDeferral();
  ~InterruptDeferral();
  InterruptDeferral(const InterruptDeferral&) = delete;
  InterruptDeferral& operator=(const InterruptDeferral&) = delete;
};

}  // namespace vexmar::utils
