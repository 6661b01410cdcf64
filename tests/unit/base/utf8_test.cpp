#include "base/utf8.hpp"

#include <gtest/gtest.h>

namespace vexmar::base {
namespace {

TEST(ToValidUtf8, ReplacesEachByteThatBeginsNoCharacter) {
  struct Case {
    const char* text;
    const char* want;
  };
  for (const Case& c : {
           Case{"Halvora-Server-4.2-\xff", "Halvora-Server-4.2-\uFFFD"},
           Case{"qorvix2.2-\xe4\xb8x", "qorvix2.2-\uFFFD\uFFFDx"},          // truncated sequence
           Case{"qorvix2.2-\xc0\xafz", "qorvix2.2-\uFFFD\uFFFDz"},          // overlong "/"
           Case{"qorvix2.2-\xed\xa0\x80", "qorvix2.2-\uFFFD\uFFFD\uFFFD"},  // surrogate
           Case{"qorvix2.2-\xf4\x90\x80\x80", "qorvix2.2-\uFFFD\uFFFD\uFFFD\uFFFD"},  // > U+10FFFF
           Case{"qorvix2.2-中文\xf0\x9f\x98\x80", "qorvix2.2-中文😀"},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToValidUtf8(c.text), c.want);
  }
}

TEST(AppendUtf8, EncodesEachLength) {
  std::string out;
  for (char32_t rune : {U'a', U'é', U'中', U'😀', U'\U0010FFFF'}) AppendUtf8(out, rune);
  EXPECT_EQ(out, "aé中😀\xf4\x8f\xbf\xbf");
}

}  // namespace
}  // namespace vexmar::base
