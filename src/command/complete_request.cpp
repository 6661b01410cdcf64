#include <cstdio>
#include <string>

#include "command/builtins.hpp"
#include "command/execute.hpp"
#include "command/flags.hpp"
#include "command/resolve.hpp"
#include "command/scripts.hpp"

// Answers `__complete <words...> <word to complete>` for the completion scripts: one candidate
// per line, "name\tdescription" (no description for `__completeNoDesc`), then a directive line
// ":<number>" telling the script whether file names may be offered too.
namespace vexmar::command {
namespace {

bool showDescriptions = true;

struct Answer {
  std::string lines;
  int directive = kNoFileCompletion;

  void Add(std::string_view name, std::string_view description) {
    lines += name;
    if (showDescriptions && !description.empty()) {
      lines += '\t';
      lines += description.substr(0, description.find('\n'));
    }
    lines += '\n';
  }
};

// Children listed as in help: the available ones and `help`.
void addChildren(Answer& answer, Command& cmd, std::string_view prefix) {
  for (Command* child : cmd.SortedChildren()) {
    if ((child->IsAvailable() || child->is_help_command) && child->Name().starts_with(prefix)) {
      answer.Add(child->Name(), child->short_desc);
    }
  }
}

void addFlag(Answer& answer, const Command& cmd, const Flag& flag, std::string_view prefix) {
  std::string help = flag.help_switch ? "help for " + std::string(cmd.Name()) : std::string(flag.usage);
  std::string long_form = "--" + std::string(flag.name);
  if (long_form.starts_with(prefix)) answer.Add(long_form, help);
  std::string short_form = {'-', flag.shorthand};
  if (flag.shorthand != 0 && short_form.starts_with(prefix)) answer.Add(short_form, help);
}

// Every flag `cmd` accepts: its own and its ancestors' persistent ones.
template <typename Visit>
void forEachFlag(const Command& cmd, Visit visit) {
  for (const Command* node = &cmd; node != nullptr; node = node->parent) {
    for (const Flag& flag : node->flags) {
      if (!flag.hidden && cmd.LookupFlag(flag.name) == &flag) visit(flag);
    }
  }
}

// True when the last typed word is a text flag still waiting for its value.
bool awaitsFlagValue(Command& cmd, const Words& typed) {
  if (typed.empty()) return false;
  std::string_view last = typed.back();
  if (last.find('=') != std::string_view::npos) return false;
  const Flag* flag = nullptr;
  if (last.starts_with("--")) {
    flag = cmd.LookupFlag(last.substr(2));
  } else if (last.size() == 2 && last[0] == '-') {
    flag = cmd.LookupShorthand(last[1]);
  }
  return flag != nullptr && flag->kind == FlagKind::Text;
}

Answer answerFor(Command& root, Words typed, std::string_view current) {
  Answer answer;
  Resolution found = Resolve(root, typed);
  if (found.error) return answer;
  Command& cmd = *found.cmd;
  cmd.AddHelpFlag();
  if (awaitsFlagValue(cmd, found.rest)) {
    answer.directive = kDefaultCompletion;
  } else if (current.starts_with('-')) {
    forEachFlag(cmd, [&](const Flag& flag) { addFlag(answer, cmd, flag, current); });
  } else if (cmd.is_help_command) {
    Resolution topic = Resolve(root, found.rest);
    if (!topic.error) addChildren(answer, *topic.cmd, current);
  } else if (!cmd.children.empty()) {
    addChildren(answer, cmd, current);
  } else {
    // Nothing positional to offer; a required flag not given yet is the useful next word.
    base::Result<Words> parsed = ParseFlags(cmd, found.rest);
    static_cast<void>(parsed);
    forEachFlag(cmd, [&](const Flag& flag) {
      if (flag.required && !flag.changed) addFlag(answer, cmd, flag, current);
    });
  }
  return answer;
}

void completeRun(Command& cmd, const Words& words) {
  Words typed = words;
  std::string_view current;
  if (!typed.empty()) {
    current = typed.back();
    typed.pop_back();
  }
  Answer answer = answerFor(cmd.Root(), std::move(typed), current);
  answer.lines += ':';
  answer.lines += std::to_string(answer.directive);
  answer.lines += '\n';
  std::fwrite(answer.lines.data(), 1, answer.lines.size(), Out());
}

}  // namespace

Command& CompleteRequestCommand() {
  static Command request{
      .use = "__complete [command-line]",
      .short_desc = "Request shell completion choices for the specified command-line",
      .run = completeRun,
      .hidden = true,
      .no_flags_in_use_line = true,
      .raw_words = true,
      .alias = "__completeNoDesc",
  };
  return request;
}

void SetRequestDescriptions(bool shown) { showDescriptions = shown; }

}  // namespace vexmar::command
