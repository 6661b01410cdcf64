#include "cli/terminal_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vexmar::cli {
namespace {

TEST(AppendTerminalSafe, EscapesWhatCouldSteerATerminal) {
  struct Case {
    std::string name;
    const char* want;
  };
  for (const Case& c : {
           Case{"Halvora-Server-4.2-a", "Halvora-Server-4.2-a"},
           Case{"镜像 一", "镜像 一"},
           Case{"fake\nimage", "fake\\nimage"},
           Case{"\x1b]0;pwned\x07", "\\033]0;pwned\\a"},
           Case{"\x1b[2J", "\\033[2J"},
           Case{"tab\there\r", "tab\\there\\r"},
           Case{"back\\slash", "back\\\\slash"},
           Case{"del\x7f", "del\\177"},
           Case{"c1\xc2\x9b", "c1\\302\\233"},
           Case{"bad\xff\xfe", "bad\\377\\376"},
           Case{"cut\xe9\x95", "cut\\351\\225"},
       }) {
    SCOPED_TRACE(c.want);
    std::string out = "> ";
    AppendTerminalSafe(out, c.name);
    EXPECT_EQ(out, std::string("> ") + c.want);
  }
}

}  // namespace
}  // namespace vexmar::cli
