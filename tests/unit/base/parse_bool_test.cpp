#include "base/parse_bool.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace vexmar::base {
namespace {

TEST(ParseBool, ReadsOnlyTheKnownSpellings) {
  struct Case {
    const char* text;
    std::optional<bool> want;
  };
  for (const Case& c :
       {Case{"1", true}, Case{"t", true}, Case{"T", true}, Case{"TRUE", true}, Case{"true", true},
        Case{"True", true}, Case{"0", false}, Case{"f", false}, Case{"F", false},
        Case{"FALSE", false}, Case{"false", false}, Case{"False", false}, Case{"", std::nullopt},
        Case{"yes", std::nullopt}, Case{"tRUE", std::nullopt}, Case{"2", std::nullopt},
        Case{" true", std::nullopt}, Case{"true ", std::nullopt}, Case{"00", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseBool(c.text), c.want);
  }
}

TEST(ParseBool, NulInsideTextIsRefused) {
  EXPECT_EQ(ParseBool(std::string_view("true\0", 5)), std::nullopt);
}

TEST(ParseBoolError, QuotesTheShownText) {
  EXPECT_EQ(ParseBoolError("yes").message(), "strconv.ParseBool: parsing \"yes\": invalid syntax");
  EXPECT_EQ(ParseBoolError("a\"b\n").message(),
            "strconv.ParseBool: parsing \"a\\\"b\\n\": invalid syntax");
  EXPECT_EQ(ParseBoolError("").message(), "strconv.ParseBool: parsing \"\": invalid syntax");
}

}  // namespace
}  // namespace vexmar::base
