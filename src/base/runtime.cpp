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

}  // namespace

void CountAvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int count = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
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
