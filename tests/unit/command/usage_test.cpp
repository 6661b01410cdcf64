#include "command/usage.hpp"

#include <gtest/gtest.h>

#include "command/invocation.hpp"

namespace vexmar::command {
namespace {

void noop(const Invocation&, const Words&) {}

TEST(FlagTable, AlignsHelpTextsThreeBlanksPastTheLongestLeftPart) {
  Tree tree(
      Command{.use = "run",
              .run = noop,
              .flags = {Flag{.name = "zeta", .kind = FlagKind::Switch, .usage = "last"},
                        Flag{.name = "config", .shorthand = 'c', .usage = "Path to config file"},
                        Flag{.name = "out", .usage = "where", .default_value = "a \"b\""},
                        Flag{.name = "quiet", .hidden = true}}});
  EXPECT_EQ(FlagTable(tree.Root()),
            "  -c, --config string   Path to config file\n"
            "  -h, --help            help for run\n"
            "      --out string      where (default \"a \\\"b\\\"\")\n"
            "      --zeta            last\n");
}

TEST(UsageText, ListsVisibleChildrenSortedAndPadded) {
  Tree tree(Command{.use = "app",
                    .short_desc = "An app.",
                    .children = {Command{.use = "zed", .run = noop},
                                 Command{.use = "alpha", .short_desc = "First.", .run = noop},
                                 Command{.use = "hidden", .run = noop, .hidden = true},
                                 Command{.use = "empty"}}});
  const Command& root = tree.Root();
  std::string completion =
      "  completion  Generate the autocompletion script for the specified shell\n";
  EXPECT_EQ(HelpText(root),
            "An app.\n\nUsage:\n  app [command]\n\nAvailable Commands:\n"
            "  alpha       First.\n" +
                completion +
                "  help        Help about any command\n  zed         \n\n"
                "Flags:\n  -h, --help   help for app\n\n"
                "Use \"app [command] --help\" for more information about a command.\n");
  EXPECT_EQ(UsageText(root, HelpSwitch::Omitted),
            "Usage:\n  app [command]\n\nAvailable Commands:\n"
            "  alpha       First.\n" +
                completion +
                "  help        Help about any command\n  zed         \n\n"
                "Use \"app [command] --help\" for more information about a command.\n");
  const Command* help = nullptr;
  for (const Command& child : root.children) {
    if (child.is_help_command) help = &child;
  }
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(UsageText(*help),
            "Usage:\n  app help [command] [flags]\n\nFlags:\n  -h, --help   help for help\n");
}

TEST(UsageText, ShowsExamplesAndInheritedFlags) {
  Tree tree(Command{
      .use = "app",
      .flags = {Flag{.name = "config", .shorthand = 'c', .usage = "cfg", .persistent = true}},
      .children = {Command{
          .use = "run", .example = "app run > x", .run = noop, .no_flags_in_use_line = true}}});
  EXPECT_EQ(UsageText(tree.Root().children[0]),
            "Usage:\n  app run\n\nExamples:\napp run > x\n\nFlags:\n  -h, --help   help for run\n\n"
            "Global Flags:\n  -c, --config string   cfg\n");
}

}  // namespace
}  // namespace vexmar::command
