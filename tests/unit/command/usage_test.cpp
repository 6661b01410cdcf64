#include "command/usage.hpp"

#include <gtest/gtest.h>

namespace vexmar::command {
namespace {

void noop(Command&, const Words&) {}

TEST(FlagTable, AlignsHelpTextsThreeBlanksPastTheLongestLeftPart) {
  Command cmd{.use = "run", .run = noop,
              .flags = {Flag{.name = "zeta", .kind = FlagKind::Switch, .usage = "last"},
                        Flag{.name = "config", .shorthand = 'c', .usage = "Path to config file"},
                        Flag{.name = "out", .usage = "where", .default_value = "a \"b\""},
                        Flag{.name = "quiet", .hidden = true}}};
  cmd.AddHelpFlag();
  EXPECT_EQ(FlagTable(cmd),
            "  -c, --config string   Path to config file\n"
            "  -h, --help            help for run\n"
            "      --out string      where (default \"a \\\"b\\\"\")\n"
            "      --zeta            last\n");
}

TEST(UsageText, ListsVisibleChildrenSortedAndPadded) {
  Command root{.use = "app", .short_desc = "An app."};
  Command zed{.use = "zed", .run = noop};
  Command alpha{.use = "alpha", .short_desc = "First.", .run = noop};
  Command hidden{.use = "hidden", .run = noop, .hidden = true};
  Command empty{.use = "empty"};
  Command help{.use = "help [command]", .short_desc = "Help.", .run = noop, .is_help_command = true};
  for (Command* child : {&zed, &alpha, &hidden, &empty, &help}) root.AddCommand(*child);
  root.AddHelpFlag();
  EXPECT_EQ(HelpText(root),
            "An app.\n\nUsage:\n  app [command]\n\nAvailable Commands:\n"
            "  alpha       First.\n  help        Help.\n  zed         \n\n"
            "Flags:\n  -h, --help   help for app\n\n"
            "Use \"app [command] --help\" for more information about a command.\n");
  help.AddHelpFlag();
  EXPECT_EQ(UsageText(help), "Usage:\n  app help [command] [flags]\n\nFlags:\n  -h, --help   help for help\n");
}

TEST(UsageText, ShowsExamplesAndInheritedFlags) {
  Command root{.use = "app", .flags = {Flag{.name = "config", .shorthand = 'c', .usage = "cfg", .persistent = true}}};
  Command run{.use = "run", .example = "app run > x", .run = noop, .no_flags_in_use_line = true};
  root.AddCommand(run);
  run.AddHelpFlag();
  EXPECT_EQ(UsageText(run),
            "Usage:\n  app run\n\nExamples:\napp run > x\n\nFlags:\n  -h, --help   help for run\n\n"
            "Global Flags:\n  -c, --config string   cfg\n");
}

}  // namespace
}  // namespace vexmar::command
