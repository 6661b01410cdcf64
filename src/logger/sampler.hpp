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
  // Plain words updated through std::atomic_ref, so the table can be a fresh anonymous mapping:
  // its pages stay untouched (and out of the resident set) until a bucket is first used.
  struct Counter {
    std::int64_t count;
    std::int64_t window_end_ns;
  };
  struct Unmapper {
    void operator()(Counter* counters) const;
  };
  // Entries seen so far in the counter's window, this one included.
  static std::int64_t countEntry(Counter& counter, std::int64_t now_ns);

  std::unique_ptr<Counter[], Unmapper> counters_;
};

}  // namespace vexmar::logger
