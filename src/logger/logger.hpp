#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>

#include "base/format.hpp"
#include "logger/level.hpp"

namespace vexmar::logger {

// Nanoseconds since the Unix epoch.
using Clock = std::function<std::int64_t()>;

// How a logger is built. Production uses the defaults; tests point the descriptors at
// files of their own and supply a clock.
struct Options {
  int output_fd = STDERR_FILENO;  // where the JSON lines go
  int error_fd = STDERR_FILENO;   // where the log reports its own failures
  Level threshold = Level::Info;
  Clock clock;  // the wall clock when empty
};

// The structured logger: writes one JSON line per admitted entry. Copies share the output,
// the error output and the sampling counters.
class Logger {
 public:
  explicit Logger(Options options = {});

  // True when an entry at `level` passes the threshold; dpanic and above always do.
  bool Enabled(Level level) const;
  // Logs `message` at `level`, reporting `loc` as the caller.
  void Log(Level level, std::string_view message,
           std::source_location loc = std::source_location::current()) const;
  // Commits the output to its device; failures are ignored.
  void Sync() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
  Level threshold_;
};

// First operand of a joined call: any operand, plus the position of the call.
class FirstOperand {
 public:
  template <typename T>
    requires std::constructible_from<base::FormatArg, const T&>
  FirstOperand(const T& value,  // NOLINT: implicit so calls read naturally
               std::source_location loc = std::source_location::current())
      : arg_(value), loc_(loc) {}

  const base::FormatArg& arg() const { return arg_; }
  const std::source_location& location() const { return loc_; }

 private:
  base::FormatArg arg_;
  std::source_location loc_;
};

// Template of a formatted call, plus the position of the call.
class Template {
 public:
  Template(const char* text,  // NOLINT: implicit so calls read naturally
           std::source_location loc = std::source_location::current())
      : text_(text), loc_(loc) {}
  Template(std::string_view text,  // NOLINT
           std::source_location loc = std::source_location::current())
      : text_(text), loc_(loc) {}
  Template(const std::string& text,  // NOLINT
           std::source_location loc = std::source_location::current())
      : text_(text), loc_(loc) {}

  std::string_view text() const { return text_; }
  const std::source_location& location() const { return loc_; }

 private:
  std::string_view text_;
  std::source_location loc_;
};

// The front every part logs through. Joined form: Info("读取", path, "失败:", err);
// formatted form: Infof("Set GOMAXPROCS to %d", n). The caller reported is the call site.
class SugaredLogger {
 public:
  // A front sharing `base`'s output, threshold and sampling counters.
  explicit SugaredLogger(const Logger& base) : base_(base) {}

  template <typename... Args>
  void Debug(FirstOperand first, const Args&... rest) const;
  template <typename... Args>
  void Info(FirstOperand first, const Args&... rest) const;
  template <typename... Args>
  void Warn(FirstOperand first, const Args&... rest) const;
  template <typename... Args>
  void Error(FirstOperand first, const Args&... rest) const;
  template <typename... Args>
  void DPanic(FirstOperand first, const Args&... rest) const;

  template <typename... Args>
  void Debugf(Template tmpl, const Args&... args) const;
  template <typename... Args>
  void Infof(Template tmpl, const Args&... args) const;
  template <typename... Args>
  void Warnf(Template tmpl, const Args&... args) const;
  template <typename... Args>
  void Errorf(Template tmpl, const Args&... args) const;
  template <typename... Args>
  void DPanicf(Template tmpl, const Args&... args) const;

  // Commits the output to its device; failures are ignored.
  void Sync() const { base_.Sync(); }

 private:
  template <typename... Args>
  void joined(Level level, const FirstOperand& first, const Args&... rest) const;
  template <typename... Args>
  void formatted(Level level, const Template& tmpl, const Args&... args) const;

  void logJoined(Level level, std::span<const base::FormatArg> operands,
                 const std::source_location& loc) const;
  void logFormatted(Level level, const Template& tmpl,
                    std::initializer_list<base::FormatArg> args) const;

  Logger base_;
};

// The joined form's message: operands' default text forms, with one blank only between two
// adjacent operands that are both not texts.
std::string JoinOperands(std::span<const base::FormatArg> operands);

// Builds the process-wide loggers on the first call; later calls change nothing.
void InitLogger();
// Flushes standard error through both loggers; errors are ignored and nothing is closed.
void CloseLogger();

// The process-wide loggers, set once by InitLogger and never replaced.
extern Logger* globalLogger;
extern SugaredLogger* sugaredLogger;

// --- Inline implementations ---

inline bool Logger::Enabled(Level level) const {
  return level >= Level::DPanic || level >= threshold_;
}

template <typename... Args>
void SugaredLogger::joined(Level level, const FirstOperand& first, const Args&... rest) const {
  if (!base_.Enabled(level)) return;
  const base::FormatArg operands[] = {first.arg(), base::FormatArg(rest)...};
  logJoined(level, operands, first.location());
}

template <typename... Args>
void SugaredLogger::formatted(Level level, const Template& tmpl, const Args&... args) const {
  if (!base_.Enabled(level)) return;
  logFormatted(level, tmpl, {base::FormatArg(args)...});
}

template <typename... Args>
void SugaredLogger::Debug(FirstOperand first, const Args&... rest) const {
  joined(Level::Debug, first, rest...);
}
template <typename... Args>
void SugaredLogger::Info(FirstOperand first, const Args&... rest) const {
  joined(Level::Info, first, rest...);
}
template <typename... Args>
void SugaredLogger::Warn(FirstOperand first, const Args&... rest) const {
  joined(Level::Warn, first, rest...);
}
template <typename... Args>
void SugaredLogger::Error(FirstOperand first, const Args&... rest) const {
  joined(Level::Error, first, rest...);
}
template <typename... Args>
void SugaredLogger::DPanic(FirstOperand first, const Args&... rest) const {
  joined(Level::DPanic, first, rest...);
}

template <typename... Args>
void SugaredLogger::Debugf(Template tmpl, const Args&... args) const {
  formatted(Level::Debug, tmpl, args...);
}
template <typename... Args>
void SugaredLogger::Infof(Template tmpl, const Args&... args) const {
  formatted(Level::Info, tmpl, args...);
}
template <typename... Args>
void SugaredLogger::Warnf(Template tmpl, const Args&... args) const {
  formatted(Level::Warn, tmpl, args...);
}
template <typename... Args>
void SugaredLogger::Errorf(Template tmpl, const Args&... args) const {
  formatted(Level::Error, tmpl, args...);
}
template <typename... Args>
void SugaredLogger::DPanicf(Template tmpl, const Args&... args) const {
  formatted(Level::DPanic, tmpl, args...);
}

}  // namespace vexmar::logger
