#include "command/execute.hpp"

#include <algorithm>
#include <string>

#include "base/format.hpp"
#include "command/builtins.hpp"
#include "command/flags.hpp"
#include "command/resolve.hpp"
#include "command/usage.hpp"

namespace vexmar::command {
namespace {

Streams currentStreams;

void writeText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Error line, the usage text and an empty line.
base::Result<void> reportFailure(Command& cmd, const base::Error& error) {
  std::string text = "Error: ";
  text += error.message();
  text += '\n';
  text += UsageText(cmd);
  text += '\n';
  writeText(currentStreams.err, text);
  return error;
}

// Clears what an earlier run over the same tree set, help switches included.
void resetFlags(Command& cmd) {
  std::erase_if(cmd.flags, [](const Flag& flag) { return flag.help_switch; });
  for (Flag& flag : cmd.flags) {
    flag.value = {};
    flag.on = false;
    flag.changed = false;
  }
  for (Command* child : cmd.children) resetFlags(*child);
}

Hook nearestHook(const Command& cmd, Hook Command::*which) {
  for (const Command* node = &cmd; node != nullptr; node = node->parent) {
    if (node->*which != nullptr) return node->*which;
  }
  return nullptr;
}

// Names of required flags that did not occur, sorted, as one quoted list.
std::string missingRequiredFlags(const Command& cmd) {
  std::vector<std::string_view> missing;
  for (const Command* node = &cmd; node != nullptr; node = node->parent) {
    for (const Flag& flag : node->flags) {
      if (flag.required && !flag.changed && (node == &cmd || flag.persistent) &&
          cmd.LookupFlag(flag.name) == &flag) {
        missing.push_back(flag.name);
      }
    }
  }
  std::sort(missing.begin(), missing.end());
  std::string joined;
  for (std::string_view name : missing) {
    if (!joined.empty()) joined += "\", \"";
    joined += name;
  }
  return joined;
}

base::Result<void> runSelected(Command& cmd, const Words& words) {
  cmd.AddHelpFlag();
  Words positional = words;
  if (!cmd.raw_words) {
    base::Result<Words> parsed = ParseFlags(cmd, words);
    if (!parsed) return reportFailure(cmd, parsed.error());
    positional = std::move(*parsed);
  }
  const Flag* help = cmd.LookupFlag("help");
  if ((help != nullptr && help->on) || !cmd.HasHandler()) {
    writeText(currentStreams.out, HelpText(cmd));
    return {};
  }
  if (cmd.no_args && !positional.empty()) {
    return reportFailure(cmd, base::Errorf("unknown command %q for %q", positional[0], cmd.Path()));
  }
  if (Hook pre = nearestHook(cmd, &Command::pre_run)) pre(cmd, positional);
  std::string missing = missingRequiredFlags(cmd);
  if (!missing.empty()) {
    return reportFailure(cmd, base::Errorf("required flag(s) \"%s\" not set", missing));
  }
  if (cmd.run_e != nullptr) {
    base::Result<void> ran = cmd.run_e(cmd, positional);
    if (!ran) return reportFailure(cmd, ran.error());
  } else {
    cmd.run(cmd, positional);
  }
  if (Hook post = nearestHook(cmd, &Command::post_run)) post(cmd, positional);
  return {};
}

// Re-attaches `child` as the last child of `root`.
void attachLast(Command& root, Command& child) {
  root.RemoveCommand(child);
  root.AddCommand(child);
}

}  // namespace

std::FILE* Out() { return currentStreams.out; }
std::FILE* Err() { return currentStreams.err; }

base::Result<void> Execute(Command& root, const Words& args, Streams io) {
  currentStreams = io;
  Command& request = CompleteRequestCommand();
  attachLast(root, HelpCommand());
  attachLast(root, request);
  attachLast(root, CompletionCommand());
  resetFlags(root);

  Resolution found = Resolve(root, args);
  if (found.cmd == &request) {
    std::size_t word = FirstCommandWord(root, args);
    SetRequestDescriptions(args[word] != request.alias);
  } else {
    root.RemoveCommand(request);
  }
  if (found.error) {
    std::string text = "Error: ";
    text += found.error->message();
    text += "\nRun '";
    found.cmd->AppendPath(text);
    text += " --help' for usage.\n";
    writeText(currentStreams.err, text);
    return *found.error;
  }
  return runSelected(*found.cmd, found.rest);
}

}  // namespace vexmar::command
