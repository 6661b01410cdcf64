#include "command/execute.hpp"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vexmar::command {
namespace {

// What the hooks and handlers of the tree below did, in order.
std::vector<std::string> trail;

void preRun(const Invocation& cmd, const Words&) {
  trail.push_back("pre " + std::string(cmd.Selected().Name()));
}
void postRun(const Invocation& cmd, const Words&) {
  trail.push_back("post " + std::string(cmd.Selected().Name()));
}
void plainRun(const Invocation& cmd, const Words&) {
  trail.push_back("run " + std::string(cmd.Selected().Name()));
}
// Fails when its --config value is "bad".
base::Result<void> checkedRun(const Invocation& cmd, const Words&) {
  trail.push_back("run " + std::string(cmd.Selected().Name()) + " " +
                  std::string(cmd.FlagValue("config")));
  if (cmd.FlagValue("config") == "bad") return base::Error("bad config");
  return {};
}

const Tree& tree() {
  static const Tree built(Command{
      .use = "app",
      .pre_run = preRun,
      .post_run = postRun,
      .children = {
          Command{.use = "check",
                  .run_e = checkedRun,
                  .flags = {Flag{.name = "config", .shorthand = 'c', .usage = "cfg",
                                 .persistent = true, .required = true}}},
          Command{.use = "version", .run = plainRun},
      }});
  return built;
}

// A stream in memory, read back whole.
class Capture {
 public:
  Capture() : file_(open_memstream(&data_, &size_)) {}
  ~Capture() {
    std::fclose(file_);
    std::free(data_);
  }
  std::FILE* file() const { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

TEST(Execute, RunsHooksAroundTheHandlerAndSkipsThemWhereTheRunEndsEarly) {
  struct Case {
    Words args;
    bool ok;
    std::vector<std::string> trail;
  };
  const Case cases[] = {
      {{"version"}, true, {"pre version", "run version", "post version"}},
      {{"check", "-c", "a"}, true, {"pre check", "run check a", "post check"}},
      // Help and commands without a handler end the run before any hook.
      {{"check", "--help"}, true, {}},
      {{"version", "-h"}, true, {}},
      {{}, true, {}},
      {{"completion"}, true, {}},
      // The required flag is checked after the pre-run hook; the post-run hook is skipped.
      {{"check"}, false, {"pre check"}},
      // A failing handler ran after the pre-run hook; the post-run hook is skipped.
      {{"check", "-c", "bad"}, false, {"pre check", "run check bad"}},
      // Parse and resolution failures come before every hook.
      {{"check", "--nope"}, false, {}},
      {{"nope"}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    trail.clear();
    Capture out, err;
    base::Result<void> ran = Execute(tree(), c.args, {.out = out.file(), .err = err.file()});
    EXPECT_EQ(static_cast<bool>(ran), c.ok);
    EXPECT_EQ(trail, c.trail);
  }
}

TEST(Execute, KeepsNothingFromOneRunToTheNext) {
  Capture out, err;
  trail.clear();
  ASSERT_TRUE(Execute(tree(), {"check", "-c", "a"}, {.out = out.file(), .err = err.file()}));
  // The same tree again without the flag: the earlier value must not satisfy the requirement.
  EXPECT_FALSE(Execute(tree(), {"check"}, {.out = out.file(), .err = err.file()}));
  EXPECT_EQ(trail, (std::vector<std::string>{"pre check", "run check a", "post check",
                                             "pre check"}));
  EXPECT_NE(err.text().find("required flag(s) \"config\" not set"), std::string::npos);
}

TEST(Execute, WritesHelpAndErrorsToTheRunsOwnStreams) {
  Capture out, err;
  ASSERT_TRUE(Execute(tree(), {"help", "check"}, {.out = out.file(), .err = err.file()}));
  EXPECT_EQ(out.text(),
            "Usage:\n  app check [flags]\n\nFlags:\n  -c, --config string   cfg\n"
            "  -h, --help            help for check\n");
  EXPECT_EQ(err.text(), "");
}

}  // namespace
}  // namespace vexmar::command
