#include "command/flags.hpp"

#include <gtest/gtest.h>

namespace vexmar::command {
namespace {

const Tree& tree() {
  static const Tree built(Command{
      .use = "app",
      .flags = {Flag{
          .name = "verbose", .shorthand = 'v', .kind = FlagKind::Switch, .persistent = true}},
      .children = {Command{
          .use = "run", .flags = {Flag{.name = "config", .shorthand = 'c', .persistent = true}}}}});
  return built;
}

const Command& child() { return tree().Root().children[0]; }

TEST(ParseFlags, TakesValuesInEveryForm) {
  struct Case {
    Words words;
    std::string_view config;
    Words positional;
  };
  for (const Case& c :
       {Case{{"--config=a.yaml"}, "a.yaml", {}}, Case{{"--config", "a.yaml"}, "a.yaml", {}},
        Case{{"-ca.yaml"}, "a.yaml", {}}, Case{{"-c=a.yaml"}, "a.yaml", {}},
        Case{{"-c", "-x"}, "-x", {}}, Case{{"-c", ""}, "", {}}, Case{{"--config="}, "", {}},
        Case{{"-c="}, "=", {}}, Case{{"x", "-c", "a", "y", "-c", "b"}, "b", {"x", "y"}},
        Case{{"-vc", "a"}, "a", {}}, Case{{"-", "-c", "a"}, "a", {"-"}},
        Case{{"-c", "a", "--", "-c", "b"}, "a", {"-c", "b"}}}) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    FlagValues values;
    base::Result<Words> got = ParseFlags(child(), c.words, values);
    ASSERT_TRUE(got) << got.error().message();
    const Flag& config = *child().LookupFlag("config");
    EXPECT_EQ(values.Value(config), c.config);
    EXPECT_TRUE(values.Changed(config));
    EXPECT_EQ(*got, c.positional);
  }
}

TEST(ParseFlags, ReportsEachFailureInItsOwnWords) {
  struct Case {
    Words words;
    const char* error;
  };
  for (const Case& c :
       {Case{{"--conf", "x"}, "unknown flag: --conf"}, Case{{"--nope=1"}, "unknown flag: --nope"},
        Case{{"-x"}, "unknown shorthand flag: 'x' in -x"},
        Case{{"-vxq"}, "unknown shorthand flag: 'x' in -xq"},
        Case{{"-\x01"}, "unknown shorthand flag: '\\x01' in -\x01"},
        // A byte above ASCII is quoted as the code point of its number.
        Case{{"-\xa0"}, "unknown shorthand flag: '\\u00a0' in -\xa0"},
        Case{{"-\xe9"}, "unknown shorthand flag: '\u00e9' in -\xe9"},
        Case{{"--config"}, "flag needs an argument: --config"},
        Case{{"-c"}, "flag needs an argument: 'c' in -c"},
        Case{{"-vc"}, "flag needs an argument: 'c' in -c"},
        Case{{"---config"}, "bad flag syntax: ---config"}, Case{{"--=x"}, "bad flag syntax: --=x"},
        Case{{"--help=maybe"},
             "invalid argument \"maybe\" for \"-h, --help\" flag: "
             "strconv.ParseBool: parsing \"maybe\": invalid syntax"}}) {
    SCOPED_TRACE(c.error);
    FlagValues values;
    base::Result<Words> got = ParseFlags(child(), c.words, values);
    ASSERT_FALSE(got) << c.error;
    EXPECT_EQ(got.error().message(), c.error);
  }
}

TEST(ParseFlags, SwitchesTakeNoValueFromTheNextWord) {
  FlagValues values;
  base::Result<Words> got = ParseFlags(child(), {"--verbose", "word", "-h"}, values);
  ASSERT_TRUE(got);
  EXPECT_TRUE(values.On(*child().LookupFlag("verbose")));
  EXPECT_TRUE(values.On(*child().LookupFlag("help")));
  EXPECT_EQ(*got, Words{"word"});
}

}  // namespace
}  // namespace vexmar::command
