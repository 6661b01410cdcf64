/*
 * Formats log entries as one-line JSON objects, and times as text. AppendLine writes the keys in a
 * fixed order: level, seconds since the epoch, an optional shortened caller with its line number,
 * then the message. Only the caller path and the message go through AppendJsonEscaped; the level
 * name and the numbers are written as they are.
 */
#include "logger/encoder.hpp"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "logger/json_escape.hpp"

namespace vexmar::logger {

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warn: return "warn";
    case Level::Error: return "error";
    case Level::DPanic: return "dpanic";
    case Level::Panic: return "panic";
    case Level::Fatal: return "fatal";
  }
  // Reached only for a value outside the listed enumerators.
  return "unknown";
}

std::string_view ShortCaller(std::string_view path) {
  const std::size_t last = path.rfind('/');
  // The last == 0 check keeps last - 1 from wrapping on "/a". Example: "src/cli/root.cpp" becomes
  // "cli/root.cpp".
  if (last == std::string_view::npos || last == 0) return path;
  const std::size_t before = path.rfind('/', last - 1);
  if (before == std::string_view::npos) return path;
  return path.substr(before + 1);
}

void AppendSeconds(std::string& out, std::int64_t time_ns) {
  char buf[64];
  const double seconds = static_cast<double>(time_ns) / 1e9;
  // Fixed notation without a precision is the shortest form that reads back the same.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed);
  if (ec == std::errc()) out.append(buf, end);
}

void AppendUtcTime(std::string& out, std::int64_t time_ns) {
  std::int64_t secs = time_ns / 1'000'000'000;
  std::int64_t nanos = time_ns % 1'000'000'000;
  // Division truncates toward zero, so negative times are moved down one second: -1 ns gives secs
  // -1 and nanos 999999999.
  if (nanos < 0) nanos += 1'000'000'000, --secs;
  const auto t = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%09lldZ",
                              tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                              tm.tm_min, tm.tm_sec, static_cast<long long>(nanos));
  if (n > 0) out.append(buf, static_cast<std::size_t>(n));
}

void AppendLine(std::string& out, const Entry& entry) {
  out += "{\"level\":\"";
  out += LevelName(entry.level);
  out += "\",\"ts\":";
  AppendSeconds(out, entry.time_ns);
  if (!entry.file.empty()) {
    out += ",\"caller\":\"";
    AppendJsonEscaped(out, ShortCaller(entry.file));
    char digits[16];
    digits[0] = ':';
    // Sixteen bytes hold the colon plus any uint32, which has at most ten digits.
    const auto [end, ec] = std::to_chars(digits + 1, digits + sizeof digits, entry.line);
    out.append(digits, end);
    out += '"';
  }
  out += ",\"msg\":\"";
  AppendJsonEscaped(out, entry.message);
  out += "\"}\n";
}

}  // namespace vexmar::logger
