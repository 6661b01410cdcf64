#include "base/runtime.hpp"
#include "cli/root.hpp"
#include "comparator/configfile_comparator.hpp"
#include "utils/interrupt.hpp"

#include <csignal>
#include <cstdint>

namespace {

// Memory the process manages itself may grow to 200 MiB before allocations fail.
constexpr std::uint64_t kMemorySoftLimit = 209'715'200;
// Half of the allocator's default 128 KiB: freed heap goes back to the system twice as early.
constexpr std::uint64_t kHeapTrimThreshold = 64 * 1024;

}  // namespace

int main(int argc, char** argv) {
  vexmar::comparator::Init();
  vexmar::cli::Init();

  vexmar::base::CountAvailableProcessors();
#ifndef VEXMAR_SANITIZED
  // Best effort: a host that refuses the limit still runs the command. Not under sanitizers,
  // whose own mappings count against it and then fail.
  static_cast<void>(vexmar::base::SetMemorySoftLimit(kMemorySoftLimit));
#endif
  vexmar::base::SetHeapTrimThreshold(kHeapTrimThreshold);
  vexmar::utils::InstallInterruptHandlers();

  // A reader that goes away early (`| head -1`) must not kill us before we unmount and clean
  // up: failed writes are ignored instead. Child processes get the default action back.
  std::signal(SIGPIPE, SIG_IGN);
  vexmar::cli::Start(argc, argv);
  return 0;
}
