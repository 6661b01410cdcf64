#include "command/resolve.hpp"

#include <gtest/gtest.h>

#include "command/invocation.hpp"

namespace vexmar::command {
namespace {

void noop(const Invocation&, const Words&) {}

// The built-in commands come with every tree; "completion" here is the built-in one.
const Command& root() {
  static const Tree tree(Command{
      .use = "app",
      .children = {Command{.use = "check",
                           .run = noop,
                           .flags = {Flag{.name = "config", .shorthand = 'c', .persistent = true}}},
                   Command{.use = "secret", .run = noop, .hidden = true}}});
  return tree.Root();
}

TEST(Resolve, SelectsCommandsAndLeavesTheOtherWords) {
  struct Case {
    Words words;
    const char* selected;
    Words rest;
  };
  for (const Case& c :
       {Case{{}, "app", {}}, Case{{"check", "x"}, "check", {"x"}},
        Case{{"-c", "a.yaml", "check"}, "check", {"-c", "a.yaml"}},
        Case{{"--help", "check"}, "app", {"--help", "check"}},
        Case{{"-h", "check"}, "app", {"-h", "check"}}, Case{{"--x=1", "check"}, "check", {"--x=1"}},
        Case{{"completion", "bash", "-c"}, "bash", {"-c"}},
        Case{{"completion", "foo"}, "completion", {"foo"}},
        Case{{"--", "check"}, "app", {"--", "check"}},
        Case{{"check", "--config", "completion"}, "check", {"--config", "completion"}}}) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    Resolution got = Resolve(root(), c.words);
    EXPECT_EQ(got.cmd->Name(), c.selected);
    EXPECT_EQ(got.rest, c.rest);
    EXPECT_FALSE(got.error) << got.error->message();
  }
}

TEST(Resolve, UnknownWordAtTheRootFailsWithSuggestions) {
  struct Case {
    Words words;
    const char* error;
  };
  for (const Case& c :
       {Case{{"chek"}, "unknown command \"chek\" for \"app\"\n\nDid you mean this?\n\tcheck\n"},
        // Two edits away, and no prefix: the distance bound itself admits it.
        Case{{"chk"}, "unknown command \"chk\" for \"app\"\n\nDid you mean this?\n\tcheck\n"},
        Case{{"c"},
             "unknown command \"c\" for \"app\"\n\nDid you mean this?\n\tcheck\n\tcompletion\n"},
        Case{{"CHECK"}, "unknown command \"CHECK\" for \"app\"\n\nDid you mean this?\n\tcheck\n"},
        Case{{"secre"}, "unknown command \"secre\" for \"app\""},
        Case{{"-c", "x", "foo"}, "unknown command \"foo\" for \"app\""}}) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    Resolution got = Resolve(root(), c.words);
    ASSERT_TRUE(got.error);
    EXPECT_EQ(got.error->message(), c.error);
    EXPECT_EQ(got.cmd, &root());
  }
}

}  // namespace
}  // namespace vexmar::command
