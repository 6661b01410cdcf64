#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vexmar::logger {

// Per level and message bucket: within each one-second window the first 100 entries pass,
// then every 100th. Lock-free, shared by every logger made from the same set-up.
class Sampler {
 public:
  static constexpr std::size_t kLevels = 7;
  static constexpr std::size_t kBuckets = 4096;
  static constexpr std::int64_t kWindowNs = 1'000'000'000;
  static constexpr std::int64_t kFirst = 100;
  static constexpr std::int64_t kThereafter = 100;

  Sampler();

  // Counts an entry at `level` (0 = debug) with text `message` seen at `now_ns` and tells
  // whether it is to be written.
  bool Admit(std::size_t level, std::string_view message, std::int64_t now_ns);

  // The bucket a message falls into: its 32-bit FNV-1a hash modulo the bucket count.
  static std::size_t Bucket(std::string_view message);

 private:
  struct Counter {
    std::atomic<std::int64_t> count{0};
    std::atomic<std::int64_t> window_end_ns{0};
  };
  // Entries seen so far in the counter's window, this one included.
  static std::int64_t countEntry(Counter& counter, std::int64_t now_ns);

  std::unique_ptr<Counter[]> counters_;
};

}  // namespace vexmar::logger
