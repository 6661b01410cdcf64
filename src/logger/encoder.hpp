#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logger/level.hpp"

namespace vexmar::logger {

// One entry as it goes into a line.
struct Entry {
  Level level;
  std::int64_t time_ns;    // nanoseconds since the Unix epoch
  std::string_view file;   // source file of the logging call; empty when unknown
  std::uint32_t line;      // line of the logging call
  std::string_view message;
};

// Appends the entry's JSON line, line feed included:
// {"level":"info","ts":1765800000.1234567,"caller":"cli/root.cpp:42","msg":"..."}
void AppendLine(std::string& out, const Entry& entry);

// The last two elements of `path`, or the whole path when it has fewer than two slashes.
std::string_view ShortCaller(std::string_view path);

// Appends `time_ns` as seconds in the shortest decimal form that reads back as the same
// double, never with an exponent, without a point on a whole second.
void AppendSeconds(std::string& out, std::int64_t time_ns);

// Appends `time_ns` as a UTC time for the plain-text reports: 2025-12-15T12:00:00.123456789Z.
void AppendUtcTime(std::string& out, std::int64_t time_ns);

}  // namespace vexmar::logger
