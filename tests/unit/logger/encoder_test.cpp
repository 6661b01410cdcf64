/*
 * Tests the helpers that build one JSON log line: byte-wise string escaping, nanosecond timestamps
 * written as seconds, caller paths cut to two elements, whole-line assembly, UTC time text and
 * level names.
 */
#include "logger/encoder.hpp"

#include <gtest/gtest.h>

#include "logger/json_escape.hpp"

namespace vexmar::logger {
namespace {

TEST(AppendJsonEscaped, ByteWiseRules) {
  struct Case {
    std::string_view in;
    const char* want;
  };
  for (const Case& c : {
           Case{"plain </>&", "plain </>&"},
           Case{"a\"b\\c", "a\\\"b\\\\c"},
           Case{"one\ntwo\r\tthree", "one\\ntwo\\r\\tthree"},
           Case{"\x1b[0m", "\\u001b[0m"},
           Case{std::string_view("\x00\x1f", 2), "\\u0000\\u001f"},
           Case{"del\x7f", "del\x7f"},
           Case{"读取配置文件失败", "读取配置文件失败"},
           Case{"\xff", "\\ufffd"},
           Case{"a\xffz", "a\\ufffdz"},
           // Each byte of a broken sequence is judged on its own.
           Case{"\xe4\xb8", "\\ufffd\\ufffd"},
           Case{"\xe4\xb8x", "\\ufffd\\ufffdx"},
           Case{"\xc0\x80", "\\ufffd\\ufffd"},              // overlong
           Case{"\xed\xa0\x80", "\\ufffd\\ufffd\\ufffd"},  // surrogate
           Case{"\xf4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"},  // beyond U+10FFFF
           Case{"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
       }) {
    SCOPED_TRACE(c.want);
    std::string out;
    AppendJsonEscaped(out, c.in);
    EXPECT_EQ(out, c.want);
  }
}

// Trailing zeros and a bare point are dropped: 1,500,000,000 ns in NoCallerKeyWhenUnknown gives
// 1.5, whole seconds give no point, 1,000 ns gives 0.000001; the fractional case keeps seven
// digits, not all nine.
TEST(AppendSeconds, ShortestPlainDecimal) {
  struct Case {
    std::int64_t ns;
    const char* want;
  };
  for (const Case& c : {
           Case{1'765'800'000'000'000'000, "1765800000"},
           Case{1'765'800'000'123'456'789, "1765800000.1234567"},
           Case{1'765'800'000'500'000'000, "1765800000.5"},
           Case{0, "0"},
           Case{1'000, "0.000001"},
       }) {
    SCOPED_TRACE(c.ns);
    std::string out;
    AppendSeconds(out, c.ns);
    EXPECT_EQ(out, c.want);
  }
}

// A path with one separator or none is kept whole; "/root.cpp" keeps its slash because its last
// two elements are the empty one before the slash and root.cpp.
TEST(ShortCaller, LastTwoPathElements) {
  struct Case {
    const char* path;
    const char* want;
  };
  for (const Case& c : {
           Case{"/work/main/src/cli/root.cpp", "cli/root.cpp"},
           Case{"src/cli/root.cpp", "cli/root.cpp"},
           Case{"cli/root.cpp", "cli/root.cpp"},
           Case{"root.cpp", "root.cpp"},
           Case{"/root.cpp", "/root.cpp"},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ShortCaller(c.path), c.want);
  }
}

// Keys come as level, ts, caller, msg with no spaces, the caller joins the short path and the line
// with a colon, and the line ends with a break.
TEST(AppendLine, KeysInOrderWithoutBlanks) {
  std::string out;
  AppendLine(out, Entry{Level::DPanic, 1'765'800'000'000'000'000, "/x/src/cli/root.cpp", 42,
                        "Set \"x\"\n"});
  EXPECT_EQ(out,
            "{\"level\":\"dpanic\",\"ts\":1765800000,\"caller\":\"cli/root.cpp:42\","
            "\"msg\":\"Set \\\"x\\\"\\n\"}\n");
}

TEST(AppendLine, NoCallerKeyWhenUnknown) {
  std::string out;
  AppendLine(out, Entry{Level::Warn, 1'500'000'000, "", 0, "m"});
  EXPECT_EQ(out, "{\"level\":\"warn\",\"ts\":1.5,\"msg\":\"m\"}\n");
}

// All nine fractional digits stay, even for a value of 42 ns.
TEST(AppendUtcTime, NanosecondUtc) {
  std::string out;
  AppendUtcTime(out, 1'765'800'000'000'000'042);
  EXPECT_EQ(out, "2025-12-15T12:00:00.000000042Z");
}

// Names are lower case, dpanic included.
TEST(LevelName, EveryLevel) {
  EXPECT_EQ(LevelName(Level::Debug), "debug");
  EXPECT_EQ(LevelName(Level::Info), "info");
  EXPECT_EQ(LevelName(Level::Warn), "warn");
  EXPECT_EQ(LevelName(Level::Error), "error");
  EXPECT_EQ(LevelName(Level::DPanic), "dpanic");
  EXPECT_EQ(LevelName(Level::Panic), "panic");
  EXPECT_EQ(LevelName(Level::Fatal), "fatal");
}

}  // namespace
}  // namespace vexmar::logger
