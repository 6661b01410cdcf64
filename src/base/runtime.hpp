#pragma once

#include <cstdint>

#include "base/result.hpp"

namespace vexmar::base {

// Counts the processors in the process's affinity set; later calls to AvailableProcessors
// return this count.
void CountAvailableProcessors();
// The count taken by CountAvailableProcessors (counted now if it never ran); at least 1.
int AvailableProcessors();

// Sets how many threads may run the program's code at once; worker pools read it.
void SetParallelismLimit(int limit);
// The limit set last; the processor count until one is set.
int ParallelismLimit();

// Caps the process's data segment (heap and private mappings) at `bytes` through the soft
// resource limit; the hard limit stays, so the process could raise it again deliberately. The
// limit in force before is kept for child processes (ChildLimitsScope).
Result<void> SetMemorySoftLimit(std::uint64_t bytes);

// While alive, puts back the resource limits the process started with, so that a child started
// meanwhile inherits those and not ours; our own limits return when it ends. The program starts
// children from one thread, so no allocation of ours runs under the restored limits.
class ChildLimitsScope {
 public:
  ChildLimitsScope();
  ~ChildLimitsScope();
  ChildLimitsScope(const ChildLimitsScope&) = delete;
  ChildLimitsScope& operator=(const ChildLimitsScope&) = delete;

 private:
  bool restored_ = false;
};
// Makes the allocator hand freed memory back to the system once the free space at the top of
// the heap reaches `bytes`, instead of letting that threshold grow with use.
void SetHeapTrimThreshold(std::uint64_t bytes);

}  // namespace vexmar::base
