#include "logger/logger.hpp"

#include <time.h>

#include <mutex>

#include "base/result.hpp"
#include "logger/encoder.hpp"
#include "logger/sampler.hpp"
#include "logger/writer.hpp"

namespace vexmar::logger {

Logger* globalLogger = nullptr;
SugaredLogger* sugaredLogger = nullptr;

namespace {

std::int64_t wallClockNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

// What every copy of a logger shares.
struct Logger::Core {
  explicit Core(const Options& options)
      : output(options.output_fd), errors(options.error_fd), clock(options.clock) {}

  void write(Level level, std::string_view message, const std::source_location& loc);
  // Reports a problem of the log itself as one plain-text line on the error output.
  void report(std::int64_t time_ns, std::string_view text);

  LockedWriter output;
  LockedWriter errors;
  Clock clock;
  Sampler sampler;
};

void Logger::Core::write(Level level, std::string_view message, const std::source_location& loc) {
  const std::int64_t now = clock ? clock() : wallClockNs();
  if (!sampler.Admit(static_cast<std::size_t>(level), message, now)) return;
  const std::string_view file = loc.file_name() != nullptr ? loc.file_name() : "";
  if (file.empty()) report(now, "Logger.check error: failed to get caller");

  // Reused per thread, so a steady stream of lines allocates nothing.
  thread_local std::string line;
  line.clear();
  AppendLine(line, Entry{level, now, file, loc.line(), message});
  if (const int err = output.Write(line); err != 0) {
    report(now, "write error: " + base::ErrnoError("write", err).message());
  }
  if (level > Level::Error) output.Sync();
}

void Logger::Core::report(std::int64_t time_ns, std::string_view text) {
  std::string out;
  AppendUtcTime(out, time_ns);
  out += ' ';
  out += text;
  out += '\n';
  (void)errors.Write(out);  // nowhere left to report a failure of the error output
  errors.Sync();
}

Logger::Logger(Options options)
    : core_(std::make_shared<Core>(options)), threshold_(options.threshold) {}

void Logger::Log(Level level, std::string_view message, std::source_location loc) const {
  if (!Enabled(level)) return;
  core_->write(level, message, loc);
}

void Logger::Sync() const { core_->output.Sync(); }

std::string JoinOperands(std::span<const base::FormatArg> operands) {
  std::string out;
  for (std::size_t i = 0; i < operands.size(); ++i) {
    if (i > 0 && !operands[i - 1].IsText() && !operands[i].IsText()) out += ' ';
    operands[i].AppendValue(out);
  }
  return out;
}

void SugaredLogger::logJoined(Level level, std::span<const base::FormatArg> operands,
                              const std::source_location& loc) const {
  // A lone text is the common case: log it without copying.
  if (operands.size() == 1 && operands[0].IsText()) {
    base_.Log(level, operands[0].text(), loc);
    return;
  }
  base_.Log(level, JoinOperands(operands), loc);
}

void SugaredLogger::logFormatted(Level level, const Template& tmpl,
                                 std::initializer_list<base::FormatArg> args) const {
  // Without arguments the template is the message, percent signs and all.
  if (args.size() == 0) {
    base_.Log(level, tmpl.text(), tmpl.location());
    return;
  }
  base_.Log(level, base::Format(tmpl.text(), args), tmpl.location());
}

void InitLogger() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Never released: the loggers serve until the process ends.
    globalLogger = new Logger(Options{});
    sugaredLogger = new SugaredLogger(*globalLogger);
  });
}

void CloseLogger() {
  sugaredLogger->Sync();
  globalLogger->Sync();
}

}  // namespace vexmar::logger
