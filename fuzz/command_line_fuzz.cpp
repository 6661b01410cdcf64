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
using vexmar::command::Invocation;
using vexmar::command::Words;

void noHook(const Invocation& /*cmd*/, const Words& /*words*/) {}
void noRun(const Invocation& /*cmd*/, const Words& /*words*/) {}
// Fails on some words, so the error path of a handler is reached too.
vexmar::base::Result<void> failingRun(const Invocation& /*cmd*/, const Words& words) {
  if (!words.empty() && words[0].size() % 2 == 1) return vexmar::base::Errorf("bad %q", words[0]);
  return {};
}

Flag configFlag() {
  return {.name = "config",
          .shorthand = 'c',
          .kind = FlagKind::Text,
          .usage = "Path to config file",
          .persistent = true,
          .required = true};
}

// Built by the same function as the tool's own tree, so the built-in commands come with it.
const vexmar::command::Tree& tree() {
  static const vexmar::command::Tree built(Command{
      .use = "vexmar",
      .short_desc = "root",
      .pre_run = noHook,
      .post_run = noHook,
      .flags = {{.name = "quiet",
                 .shorthand = 'q',
                 .kind = FlagKind::Switch,
                 .usage = "quiet",
                 .persistent = true}},
      .children = {
          {.use = "check",
           .run_e = failingRun,
           .flags =
               {configFlag(),
                {.name = "verbose", .shorthand = 'v', .kind = FlagKind::Switch, .usage = "more"}}},
          {.use = "generate_config", .short_desc = "Generate", .run = noRun},
          {.use = "lsimg",
           .run_e = failingRun,
           .flags = {configFlag(),
                     {.name = "limit",
                      .kind = FlagKind::Text,
                      .usage = "how many",
                      .default_value = "10",
                      .hidden = true}}},
          {.use = "version", .run = noRun, .no_args = true},
          {.use = "debug", .run = noRun, .hidden = true},
      }});
  return built;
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
