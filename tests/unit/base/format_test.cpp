#include "base/format.hpp"

#include <gtest/gtest.h>

#include "base/result.hpp"

namespace vexmar::base {
namespace {

TEST(Format, Verbs) {
  Error err("permission denied");
  struct Case {
    std::string got;
    const char* want;
  };
  for (const Case& c : {
           Case{Sprintf("Set GOMAXPROCS to %d", 3), "Set GOMAXPROCS to 3"},
           Case{Sprintf("a %s b", std::string("x y")), "a x y b"},
           Case{Sprintf("%v|%v|%v", true, -4, 4.2), "true|-4|4.2"},
           Case{Sprintf("err: %v", err), "err: permission denied"},
           Case{Sprintf("%q", "a\"b\\c\n\x01\xff中"), "\"a\\\"b\\\\c\\n\\x01\\xff中\""},
           Case{Sprintf("100%% %s"), "100% %!s(MISSING)"},
           Case{Sprintf("%v", 1e21), "1000000000000000000000"},
       }) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(Errorf, KeepsWrappedCause) {
  Error inner = ErrnoError("open /x", ENOENT);
  Error outer = Wrap("read config", inner);
  EXPECT_EQ(outer.message(), "read config: open /x: no such file or directory");
  ASSERT_NE(outer.cause(), nullptr);
  EXPECT_EQ(outer.cause()->message(), inner.message());
  EXPECT_EQ(outer.code(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(Prefix("挂载NFS失败: ", inner).message(), "挂载NFS失败: open /x: no such file or directory");
  EXPECT_EQ(Errorf("%v", inner).cause(), nullptr);
}

// Only letters, marks, numbers, punctuation, symbols and the space stand as they are.
TEST(Quote, EscapesWhatIsNotPrintable) {
  struct Case {
    const char* text;
    const char* want;
  };
  for (const Case& c : {
           Case{"\x7f\a\v", "\"\\x7f\\a\\v\""},
           Case{"é €", "\"é €\""},
           Case{"\u00a0\u00ad", "\"\\u00a0\\u00ad\""},     // no-break space, soft hyphen
           Case{"a\u200bb\ufeff", "\"a\\u200bb\\ufeff\""},  // zero width space, BOM
           Case{"\u2028\u3000", "\"\\u2028\\u3000\""},     // line and ideographic space
           Case{"\ue000\u0378", "\"\\ue000\\u0378\""},     // private use, unassigned
           Case{"\U0001F600\U000E0001", "\"\U0001F600\\U000e0001\""},  // emoji, tag
           Case{"'", "\"'\""},
       }) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(Quote(c.text), c.want);
  }
}

TEST(Result, HoldsValueOrError) {
  Result<int> ok = 3;
  Result<int> bad = Error("x");
  Result<void> fine;
  EXPECT_TRUE(ok && *ok == 3);
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "x");
  EXPECT_TRUE(fine.has_value());
}

}  // namespace
}  // namespace vexmar::base
