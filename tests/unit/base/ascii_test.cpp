#include "base/ascii.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vexmar::base {
namespace {

TEST(AsciiLowered, ChangesOnlyAsciiLetters) {
  struct Case {
    std::string text;
    std::string lower;
    std::string upper;
  };
  for (const Case& c :
       {Case{"", "", ""}, Case{"Base_NFS.Url-9", "base_nfs.url-9", "BASE_NFS.URL-9"},
        Case{"@[`{", "@[`{", "@[`{"},
        // UTF-8 letters and stray high bytes stay as they are.
        Case{"Ä\xc3\xa4Z\xff", "Ä\xc3\xa4z\xff", "Ä\xc3\xa4Z\xff"},
        Case{std::string("A\0b", 3), std::string("a\0b", 3), std::string("A\0B", 3)}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AsciiLowered(c.text), c.lower);
    EXPECT_EQ(AsciiUppered(c.text), c.upper);
    std::string inPlace = c.text;
    EXPECT_EQ(AsciiLowerInPlace(inPlace), c.lower != c.text);
    EXPECT_EQ(inPlace, c.lower);
  }
}

TEST(EqualsIgnoringAsciiCase, IgnoresOnlyAsciiLetterCase) {
  struct Case {
    const char* a;
    const char* b;
    bool want;
  };
  for (const Case& c :
       {Case{"", "", true}, Case{"AI", "ai", true}, Case{"Tmp_Dir", "tMP_dIR", true},
        Case{"ai", "aj", false}, Case{"ai", "ai ", false}, Case{"@", "`", false},
        Case{"[", "{", false}, Case{"Ä", "ä", false}}) {
    SCOPED_TRACE(std::string(c.a) + "/" + c.b);
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.want);
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.want);
  }
}

}  // namespace
}  // namespace vexmar::base
