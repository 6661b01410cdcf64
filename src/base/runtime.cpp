#include "base/runtime.hpp"

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>

namespace vexmar::base {
namespace {

std::atomic<int> availableProcessors{0};
std::atomic<int> parallelismLimit{0};

// The data limit as the process started, and ours; both set once by SetMemorySoftLimit.
bool dataLimitChanged = false;
rlimit startDataLimit{};
rlimit ownDataLimit{};

// Hosts with more possible processors than this need no larger affinity set.
constexpr int kMostProcessors = 1 << 16;

// How many processors the affinity set holds, 0 when the kernel will not tell. A host with more
// possible processors than cpu_set_t covers (1024) refuses that set with EINVAL; a larger one is
// tried then.
int affinityCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  for (int cpus = 2 * CPU_SETSIZE; errno == EINVAL && cpus <= kMostProcessors; cpus *= 2) {
    cpu_set_t* larger = CPU_ALLOC(cpus);
    if (larger == nullptr) return 0;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, larger);
    const int count = sched_getaffinity(0, size, larger) == 0 ? CPU_COUNT_S(size, larger) : -1;
    const int saved = errno;
    CPU_FREE(larger);
    if (count >= 0) return count;
    errno = saved;
  }
  return 0;
}

}  // namespace

void CountAvailableProcessors() {
  int count = affinityCount();
  availableProcessors.store(count > 0 ? count : 1, std::memory_order_relaxed);
}

int AvailableProcessors() {
  if (availableProcessors.load(std::memory_order_relaxed) == 0) CountAvailableProcessors();
  return availableProcessors.load(std::memory_order_relaxed);
}

void SetParallelismLimit(int limit) { parallelismLimit.store(limit, std::memory_order_relaxed); }

int ParallelismLimit() {
  int limit = parallelismLimit.load(std::memory_order_relaxed);
  return limit > 0 ? limit : AvailableProcessors();
}

Result<void> SetMemorySoftLimit(std::uint64_t bytes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_DATA, &limit) != 0) return ErrnoError("getrlimit", errno);
  const rlimit before = limit;
  rlim_t wanted = static_cast<rlim_t>(bytes);
  limit.rlim_cur = (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) ? limit.rlim_max
                                                                                : wanted;
  if (setrlimit(RLIMIT_DATA, &limit) != 0) return ErrnoError("setrlimit", errno);
  if (!dataLimitChanged) startDataLimit = before;
  ownDataLimit = limit;
  dataLimitChanged = true;
  return {};
}

ChildLimitsScope::ChildLimitsScope() {
  if (dataLimitChanged) restored_ = setrlimit(RLIMIT_DATA, &startDataLimit) == 0;
}

ChildLimitsScope::~ChildLimitsScope() {
  if (restored_) static_cast<void>(setrlimit(RLIMIT_DATA, &ownDataLimit));
}

void SetHeapTrimThreshold(std::uint64_t bytes) {
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes));
}

}  // namespace vexmar::base
