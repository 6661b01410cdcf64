// The log's cost per call, next to the system call every written line pays anyway.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "logger/encoder.hpp"
#include "logger/logger.hpp"
#include "logger/sampler.hpp"

namespace vexmar::logger {
namespace {

// /dev/null, opened once: the writes cost the system call and nothing else.
int devNull() {
  static const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  return fd;
}

std::int64_t wallClockNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

Options toDevNull() {
  Options options;
  options.output_fd = devNull();
  options.error_fd = devNull();
  return options;
}

constexpr const char* kMessage = "读取/etc/imgversion失败:open /etc/imgversion: no such file";

// A debug call with operands that would need joining: only the level test may run.
void BM_LogBelowThreshold(benchmark::State& state) {
  const SugaredLogger sugar{Logger(toDevNull())};
  const std::string path = "/etc/imgversion";
  const base::Error err("open /etc/imgversion: no such file");
  for (auto _ : state) sugar.Debug("读取", path, "失败:", err);
}
BENCHMARK(BM_LogBelowThreshold);

// The same message over and over: after the first 100 of each second all but every 100th
// entry is dropped by sampling.
void BM_LogSampledOut(benchmark::State& state) {
  const SugaredLogger sugar{Logger(toDevNull())};
  for (auto _ : state) sugar.Info(kMessage);
}
BENCHMARK(BM_LogSampledOut);

// Every entry written: the clock reads the real time but jumps a second per call, so each
// entry opens a fresh sampling window.
void BM_LogWrittenLine(benchmark::State& state) {
  Options options = toDevNull();
  std::int64_t skew = 0;
  options.clock = [&skew] { return wallClockNs() + (skew += 1'000'000'000); };
  const SugaredLogger sugar{Logger(options)};
  for (auto _ : state) sugar.Info(kMessage);
}
BENCHMARK(BM_LogWrittenLine);

// The floor of a dropped call: what sampling cannot skip, reading the clock and hashing the
// message's bytes.
void BM_SampledOutFloor(benchmark::State& state) {
  const std::string_view message = kMessage;
  for (auto _ : state) {
    benchmark::DoNotOptimize(wallClockNs());
    benchmark::DoNotOptimize(Sampler::Bucket(message));
  }
}
BENCHMARK(BM_SampledOutFloor);

// The floor of a written line: one write(2) of a line with the same bytes as the logged one.
void BM_BareWriteOfSameLine(benchmark::State& state) {
  std::string line;
  AppendLine(line, Entry{Level::Info, wallClockNs(), std::source_location::current().file_name(),
                         42, kMessage});
  for (auto _ : state) benchmark::DoNotOptimize(::write(devNull(), line.data(), line.size()));
}
BENCHMARK(BM_BareWriteOfSameLine);

}  // namespace
}  // namespace vexmar::logger
