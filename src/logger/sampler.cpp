#include "logger/sampler.hpp"

#include <sys/mman.h>

#include <new>

namespace vexmar::logger {

// Mapped directly rather than through calloc, whose chunk header would dirty the first page at
// once: a short run then faults in only the one bucket page it logs through.
Sampler::Sampler() {
  void* table = ::mmap(nullptr, kLevels * kBuckets * sizeof(Counter), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (table == MAP_FAILED) throw std::bad_alloc();
  counters_.reset(static_cast<Counter*>(table));
}

void Sampler::Unmapper::operator()(Counter* counters) const {
  ::munmap(counters, kLevels * kBuckets * sizeof(Counter));
}

std::size_t Sampler::Bucket(std::string_view message) {
  std::uint32_t hash = 2166136261u;
  for (char c : message) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash % kBuckets;
}

std::int64_t Sampler::countEntry(Counter& counter, std::int64_t now_ns) {
  std::atomic_ref<std::int64_t> count(counter.count);
  std::atomic_ref<std::int64_t> end(counter.window_end_ns);
  std::int64_t window_end = end.load();
  if (now_ns < window_end) return count.fetch_add(1) + 1;
  // The window is over: whoever swaps in the new end restarts the count; a loser of that
  // race counts into the window the winner opened.
  if (end.compare_exchange_strong(window_end, now_ns + kWindowNs)) {
    count.store(1);
    return 1;
  }
  return count.fetch_add(1) + 1;
}

bool Sampler::Admit(std::size_t level, std::string_view message, std::int64_t now_ns) {
  Counter& counter = counters_[level * kBuckets + Bucket(message)];
  const std::int64_t n = countEntry(counter, now_ns);
  return n <= kFirst || (n - kFirst) % kThereafter == 0;
}

}  // namespace vexmar::logger
