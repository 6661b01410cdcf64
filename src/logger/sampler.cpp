#include "logger/sampler.hpp"

namespace vexmar::logger {

Sampler::Sampler() : counters_(std::make_unique<Counter[]>(kLevels * kBuckets)) {}

std::size_t Sampler::Bucket(std::string_view message) {
  std::uint32_t hash = 2166136261u;
  for (char c : message) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash % kBuckets;
}

std::int64_t Sampler::countEntry(Counter& counter, std::int64_t now_ns) {
  std::int64_t window_end = counter.window_end_ns.load();
  if (now_ns < window_end) return counter.count.fetch_add(1) + 1;
  // The window is over: whoever swaps in the new end restarts the count; a loser of that
  // race counts into the window the winner opened.
  if (counter.window_end_ns.compare_exchange_strong(window_end, now_ns + kWindowNs)) {
    counter.count.store(1);
    return 1;
  }
  return counter.count.fetch_add(1) + 1;
}

bool Sampler::Admit(std::size_t level, std::string_view message, std::int64_t now_ns) {
  Counter& counter = counters_[level * kBuckets + Bucket(message)];
  const std::int64_t n = countEntry(counter, now_ns);
  return n <= kFirst || (n - kFirst) % kThereafter == 0;
}

}  // namespace vexmar::logger
