#include "command/execute.hpp"

#include <algorithm>
#include <string>

#include "base/format.hpp"
#include "command/flags.hpp"
#include "command/resolve.hpp"
#include "command/usage.hpp"

namespace vexmar::command {
namespace {

void writeText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Error line, the usage text and an empty line.
base::Result<void> reportFailure(const Invocation& run, const base::Error& error) {
  std::string text = "Error: ";
  text += error.message();
  text += '\n';
  text += UsageText(run.Selected());
  text += '\n';
  writeText(run.Err(), text);
  return error;
}

Hook nearestHook(const Command& cmd, Hook Command::*which) {
  for (const Command* node = &cmd; node != nullptr; node = node->parent) {
    if (node->*which != nullptr) return node->*which;
  }
  return nullptr;
}

// Names of required flags that did not occur, sorted, as one quoted list.
std::string missingRequiredFlags(const Invocation& run) {
  const Command& cmd = run.Selected();
  std::vector<std::string_view> missing;
  cmd.ForEachFlagInScope([&](const Flag& flag, const Command&) {
    if (flag.required && !run.values.Changed(flag) && cmd.LookupFlag(flag.name) == &flag) {
      missing.push_back(flag.name);
    }
  });
  std::sort(missing.begin(), missing.end());
  std::string joined;
  for (std::string_view name : missing) {
    if (!joined.empty()) joined += "\", \"";
    joined += name;
  }
  return joined;
}

base::Result<void> runSelected(Invocation& run, const Words& words) {
  const Command& cmd = run.Selected();
  Words positional = words;
  if (!cmd.raw_words) {
    base::Result<Words> parsed = ParseFlags(cmd, words, run.values);
    if (!parsed) return reportFailure(run, parsed.error());
    positional = std::move(*parsed);
  }
  if (run.FlagOn("help") || !cmd.HasHandler()) {
    writeText(run.Out(), HelpText(cmd));
    return {};
  }
  if (cmd.no_args && !positional.empty()) {
    return reportFailure(run, base::Errorf("unknown command %q for %q", positional[0], cmd.Path()));
  }
  if (Hook pre = nearestHook(cmd, &Command::pre_run)) pre(run, positional);
  std::string missing = missingRequiredFlags(run);
  if (!missing.empty()) {
    return reportFailure(run, base::Errorf("required flag(s) \"%s\" not set", missing));
  }
  if (cmd.run_e != nullptr) {
    base::Result<void> ran = cmd.run_e(run, positional);
    if (!ran) return reportFailure(run, ran.error());
  } else {
    cmd.run(run, positional);
  }
  if (Hook post = nearestHook(cmd, &Command::post_run)) post(run, positional);
  return {};
}

}  // namespace

base::Result<void> Execute(const Tree& tree, const Words& args, Streams io) {
  const Command& root = tree.Root();
  Resolution found = Resolve(root, args, Command::Request::Reachable);
  Invocation run{.selected = found.cmd, .io = io};
  if (found.cmd->is_request) {
    run.request = Command::Request::Reachable;
    std::size_t word = FirstCommandWord(root, args);
    run.descriptions = args[word] == found.cmd->alias ? Descriptions::Hidden : Descriptions::Shown;
  }
  if (found.error) {
    std::string text = "Error: ";
    text += found.error->message();
    text += "\nRun '";
    found.cmd->AppendPath(text);
    text += " --help' for usage.\n";
    writeText(run.Err(), text);
    return *found.error;
  }
  return runSelected(run, found.rest);
}

}  // namespace vexmar::command
