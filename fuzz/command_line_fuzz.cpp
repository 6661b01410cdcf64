// Any argument vector through the command tree: resolution, flag parsing, suggestions, help,
// usage, completion scripts and completion requests. The tree mirrors the tool's own shape
// with handlers that do nothing, so no run touches the host.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/format.hpp"
#include "base/result.hpp"
#include "command/command.hpp"
#include "command/execute.hpp"

namespace {

using vexmar::command::Command;
using vexmar::command::Flag;
using vexmar::command::FlagKind;
using vexmar::command::Words;

void noHook(Command& /*cmd*/, const Words& /*words*/) {}
void noRun(Command& /*cmd*/, const Words& /*words*/) {}
// Fails on some words, so the error path of a handler is reached too.
vexmar::base::Result<void> failingRun(Command& /*cmd*/, const Words& words) {
  if (!words.empty() && words[0].size() % 2 == 1) return vexmar::base::Errorf("bad %q", words[0]);
  return {};
}

Flag configFlag() {
  return {.name = "config", .shorthand = 'c', .kind = FlagKind::Text,
          .usage = "Path to config file", .persistent = true, .required = true};
}

Command& tree() {
  static Command root{.use = "vexmar", .short_desc = "root", .pre_run = noHook,
                      .post_run = noHook};
  static Command check{.use = "check", .run_e = failingRun};
  static Command generate{.use = "generate_config", .short_desc = "Generate", .run = noRun};
  static Command lsimg{.use = "lsimg", .run_e = failingRun};
  static Command version{.use = "version", .run = noRun, .no_args = true};
  static Command hidden{.use = "debug", .run = noRun, .hidden = true};
  static bool built = [] {
    check.AddFlag(configFlag());
    check.AddFlag({.name = "verbose", .shorthand = 'v', .kind = FlagKind::Switch,
                   .usage = "more"});
    lsimg.AddFlag(configFlag());
    lsimg.AddFlag({.name = "limit", .kind = FlagKind::Text, .usage = "how many",
                   .default_value = "10", .hidden = true});
    root.AddFlag({.name = "quiet", .shorthand = 'q', .kind = FlagKind::Switch, .usage = "quiet",
                  .persistent = true});
    for (Command* child : {&check, &generate, &lsimg, &version, &hidden}) root.AddCommand(*child);
    return true;
  }();
  static_cast<void>(built);
  return root;
}

}  // namespace

// The input is the argument vector with words separated by NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  if (sink == nullptr) std::abort();
  std::string text(reinterpret_cast<const char*>(data), size);
  Words words;
  std::size_t start = 0;
  while (start <= text.size() && size > 0) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    words.emplace_back(text.data() + start, end - start);
    start = end + 1;
  }
  static_cast<void>(vexmar::command::Execute(tree(), words, {.out = sink, .err = sink}));
  return 0;
}
