#include "base/runtime.hpp"
#include "cli/root.hpp"
#include "comparator/configfile_comparator.hpp"
#include "utils/interrupt.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>

namespace {

// Memory the process manages itself may grow to 200 MiB before allocations fail.
constexpr std::uint64_t kMemorySoftLimit = 209'715'200;
// Half of the allocator's default 128 KiB: freed heap goes back to the system twice as early.
constexpr std::uint64_t kHeapTrimThreshold = 64 * 1024;

// Fills a standard descriptor the parent closed with /dev/null opened the wrong way round, so
// every use of it still fails (EBADF) and no file we open later can take its number and
// receive our output.
void reserveClosedStdio() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int flags = (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC;
    int opened = ::open("/dev/null", flags);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

}  // namespace

int main(int argc, char** argv) {
  reserveClosedStdio();
  vexmar::comparator::Init();
  vexmar::cli::Init();

  vexmar::base::CountAvailableProcessors();
#ifndef VEXMAR_SANITIZED
  // Best effort: a host that refuses the limit still runs the command. Not under sanitizers,
  // whose own mappings count against it and then fail. Children get the limits we were given.
  static_cast<void>(vexmar::base::SetMemorySoftLimit(kMemorySoftLimit));
#endif
  vexmar::base::SetHeapTrimThreshold(kHeapTrimThreshold);
  vexmar::utils::InstallInterruptHandlers();

  // A reader that goes away early (`| head -1`) must not kill us before we unmount and clean
  // up: the write sees EPIPE instead. Child processes get the default action back.
  std::signal(SIGPIPE, SIG_IGN);
  vexmar::cli::Start(argc, argv);
#ifndef VEXMAR_SANITIZED
  // Static destructors and the C library's teardown would only free memory the kernel takes
  // back anyway, yet they page in code of their own: flush the streams and leave. Not under
  // sanitizers, whose leak check runs at exit.
  std::fflush(nullptr);
  ::_exit(0);
#else
  return 0;
#endif
}
