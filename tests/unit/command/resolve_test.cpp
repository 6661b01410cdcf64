#include "command/resolve.hpp"

#include <gtest/gtest.h>

namespace vexmar::command {
namespace {

void noop(Command&, const Words&) {}

struct Tree {
  Command root{.use = "app"};
  Command check{.use = "check", .run = noop,
                .flags = {Flag{.name = "config", .shorthand = 'c', .persistent = true}}};
  Command complete{.use = "completion", .short_desc = "shells"};
  Command bash{.use = "bash", .run = noop};
  Command hidden{.use = "secret", .run = noop, .hidden = true};
  Tree() {
    root.AddCommand(check);
    root.AddCommand(complete);
    root.AddCommand(hidden);
    complete.AddCommand(bash);
  }
};

TEST(Resolve, SelectsCommandsAndLeavesTheOtherWords) {
  struct Case {
    Words words;
    const char* selected;
    Words rest;
  };
  for (const Case& c : {Case{{}, "app", {}}, Case{{"check", "x"}, "check", {"x"}},
                        Case{{"-c", "a.yaml", "check"}, "check", {"-c", "a.yaml"}},
                        Case{{"--help", "check"}, "app", {"--help", "check"}},
                        Case{{"-h", "check"}, "app", {"-h", "check"}},
                        Case{{"--x=1", "check"}, "check", {"--x=1"}},
                        Case{{"completion", "bash", "-c"}, "bash", {"-c"}},
                        Case{{"completion", "foo"}, "completion", {"foo"}},
                        Case{{"--", "check"}, "app", {"--", "check"}},
                        Case{{"check", "--config", "completion"}, "check", {"--config", "completion"}}}) {
    Tree tree;
    Resolution got = Resolve(tree.root, c.words);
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
  for (const Case& c : {Case{{"chek"}, "unknown command \"chek\" for \"app\"\n\nDid you mean this?\n\tcheck\n"},
                        Case{{"c"}, "unknown command \"c\" for \"app\"\n\nDid you mean this?\n\tcheck\n\tcompletion\n"},
                        Case{{"CHECK"}, "unknown command \"CHECK\" for \"app\"\n\nDid you mean this?\n\tcheck\n"},
                        Case{{"secre"}, "unknown command \"secre\" for \"app\""},
                        Case{{"-c", "x", "foo"}, "unknown command \"foo\" for \"app\""}}) {
    Tree tree;
    Resolution got = Resolve(tree.root, c.words);
    ASSERT_TRUE(got.error);
    EXPECT_EQ(got.error->message(), c.error);
    EXPECT_EQ(got.cmd, &tree.root);
  }
}

}  // namespace
}  // namespace vexmar::command
