#include "utils/interrupt.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace vexmar::utils {
namespace {

// Some handled signals dump core by default; no core file is wanted from a test.
void noCoreFiles() {
  rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

// Each case runs in a forked child: the point is how that process ends.
TEST(InterruptDeferral, SignalEndsProcessOnlyAfterOutermostDeferral) {
  struct Case {
    int sig;
  };
  for (const Case& c : {Case{SIGINT}, Case{SIGTERM}, Case{SIGHUP}, Case{SIGQUIT}, Case{SIGUSR1},
                        Case{SIGUSR2}, Case{SIGALRM}, Case{SIGVTALRM}, Case{SIGPROF},
                        Case{SIGXCPU}, Case{SIGXFSZ}}) {
    SCOPED_TRACE(c.sig);
    EXPECT_EXIT(
        {
          noCoreFiles();
          InstallInterruptHandlers();
          {
            InterruptDeferral outer;
            {
              InterruptDeferral inner;
              ::raise(c.sig);
              std::fprintf(stderr, "pending %d;", PendingInterrupt() == c.sig ? 1 : 0);
            }
            std::fprintf(stderr, "released;");
          }
          std::fprintf(stderr, "survived");
          std::_Exit(0);
        },
        ::testing::KilledBySignal(c.sig), "^pending 1;released;$");
  }
}

TEST(InterruptDeferral, SignalOutsideDeferralEndsProcessAtOnce) {
  EXPECT_EXIT(
      {
        InstallInterruptHandlers();
        ::raise(SIGTERM);
        std::fprintf(stderr, "survived");
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "^$");
}

TEST(InterruptDeferral, IgnoredSignalStaysIgnored) {
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        InstallInterruptHandlers();
        { InterruptDeferral deferral; ::raise(SIGHUP); }
        std::_Exit(PendingInterrupt() == 0 ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace vexmar::utils
