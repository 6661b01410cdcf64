#include "command/flags.hpp"

#include <gtest/gtest.h>

namespace vexmar::command {
namespace {

struct Tree {
  Command root{.use = "app", .flags = {Flag{.name = "verbose", .shorthand = 'v',
                                            .kind = FlagKind::Switch, .persistent = true}}};
  Command child{.use = "run", .flags = {Flag{.name = "config", .shorthand = 'c', .persistent = true}}};
  Tree() {
    root.AddCommand(child);
    child.AddHelpFlag();
  }
};

TEST(ParseFlags, TakesValuesInEveryForm) {
  struct Case {
    Words words;
    std::string_view config;
    Words positional;
  };
  for (const Case& c : {Case{{"--config=a.yaml"}, "a.yaml", {}}, Case{{"--config", "a.yaml"}, "a.yaml", {}},
                        Case{{"-ca.yaml"}, "a.yaml", {}}, Case{{"-c=a.yaml"}, "a.yaml", {}},
                        Case{{"-c", "-x"}, "-x", {}}, Case{{"-c", ""}, "", {}},
                        Case{{"--config="}, "", {}}, Case{{"-c="}, "=", {}},
                        Case{{"x", "-c", "a", "y", "-c", "b"}, "b", {"x", "y"}},
                        Case{{"-vc", "a"}, "a", {}}, Case{{"-", "-c", "a"}, "a", {"-"}},
                        Case{{"-c", "a", "--", "-c", "b"}, "a", {"-c", "b"}}}) {
    Tree tree;
    base::Result<Words> got = ParseFlags(tree.child, c.words);
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(tree.child.FlagValue("config"), c.config);
    EXPECT_TRUE(tree.child.LookupFlag("config")->changed);
    EXPECT_EQ(*got, c.positional);
  }
}

TEST(ParseFlags, ReportsEachFailureInItsOwnWords) {
  struct Case {
    Words words;
    const char* error;
  };
  for (const Case& c : {Case{{"--conf", "x"}, "unknown flag: --conf"},
                        Case{{"--nope=1"}, "unknown flag: --nope"},
                        Case{{"-x"}, "unknown shorthand flag: 'x' in -x"},
                        Case{{"-vxq"}, "unknown shorthand flag: 'x' in -xq"},
                        Case{{"-\x01"}, "unknown shorthand flag: '\\x01' in -\x01"},
                        Case{{"--config"}, "flag needs an argument: --config"},
                        Case{{"-c"}, "flag needs an argument: 'c' in -c"},
                        Case{{"-vc"}, "flag needs an argument: 'c' in -c"},
                        Case{{"---config"}, "bad flag syntax: ---config"},
                        Case{{"--=x"}, "bad flag syntax: --=x"},
                        Case{{"--help=maybe"},
                             "invalid argument \"maybe\" for \"-h, --help\" flag: "
                             "strconv.ParseBool: parsing \"maybe\": invalid syntax"}}) {
    Tree tree;
    base::Result<Words> got = ParseFlags(tree.child, c.words);
    ASSERT_FALSE(got) << c.error;
    EXPECT_EQ(got.error().message(), c.error);
  }
}

TEST(ParseFlags, SwitchesTakeNoValueFromTheNextWord) {
  Tree tree;
  base::Result<Words> got = ParseFlags(tree.child, {"--verbose", "word", "-h"});
  ASSERT_TRUE(got);
  EXPECT_TRUE(tree.child.LookupFlag("verbose")->on);
  EXPECT_TRUE(tree.child.LookupFlag("help")->on);
  EXPECT_EQ(*got, Words{"word"});
}

}  // namespace
}  // namespace vexmar::command
