#include <cstdio>
#include <string>
#include <utility>

#include "command/builtins.hpp"
#include "command/flags.hpp"
#include "command/invocation.hpp"
#include "command/resolve.hpp"
#include "command/scripts.hpp"

// Answers `__complete <words...> <word to complete>` for the completion scripts: one candidate
// per line, "name\tdescription" (no description for `__completeNoDesc`), then a directive line
// ":<number>" telling the script whether file names may be offered too.
namespace vexmar::command {
namespace {

struct Answer {
  Descriptions descriptions = Descriptions::Shown;
  std::string lines{};
  int directive = kNoFileCompletion;

  void Add(std::string_view name, std::string_view description) {
    lines += name;
    if (descriptions == Descriptions::Shown && !description.empty()) {
      lines += '\t';
      lines += description.substr(0, description.find('\n'));
    }
    lines += '\n';
  }
};

// Children listed as in help: the available ones and `help`.
void addChildren(Answer& answer, const Command& cmd, std::string_view prefix) {
  for (const Command* child : cmd.sorted_children) {
    if ((child->IsAvailable() || child->is_help_command) && child->Name().starts_with(prefix)) {
      answer.Add(child->Name(), child->short_desc);
    }
  }
}

void addFlag(Answer& answer, const Command& cmd, const Flag& flag, std::string_view prefix) {
  std::string help =
      flag.help_switch ? "help for " + std::string(cmd.Name()) : std::string(flag.usage);
  std::string long_form = "--" + std::string(flag.name);
  if (long_form.starts_with(prefix)) answer.Add(long_form, help);
  std::string short_form = {'-', flag.shorthand};
  if (flag.shorthand != 0 && short_form.starts_with(prefix)) answer.Add(short_form, help);
}

// Every visible flag `cmd` accepts: its own and its ancestors' persistent ones, each name once.
template <typename Visit>
void forEachFlag(const Command& cmd, Visit visit) {
  cmd.ForEachFlagInScope([&](const Flag& flag, const Command&) {
    if (!flag.hidden && cmd.LookupFlag(flag.name) == &flag) visit(flag);
  });
}

// True when the last typed word is a text flag still waiting for its value.
bool awaitsFlagValue(const Command& cmd, const Words& typed) {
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

Answer answerFor(const Invocation& run, Words typed, std::string_view current) {
  Answer answer{.descriptions = run.descriptions};
  Resolution found = run.Resolve(std::move(typed));
  if (found.error) return answer;
  const Command& cmd = *found.cmd;
  if (awaitsFlagValue(cmd, found.rest)) {
    answer.directive = kDefaultCompletion;
  } else if (current.starts_with('-')) {
    forEachFlag(cmd, [&](const Flag& flag) { addFlag(answer, cmd, flag, current); });
  } else if (cmd.is_help_command) {
    Resolution topic = run.Resolve(found.rest);
    if (!topic.error) addChildren(answer, *topic.cmd, current);
  } else if (!cmd.children.empty()) {
    addChildren(answer, cmd, current);
  } else {
    // Nothing positional to offer; a required flag not given yet is the useful next word.
    FlagValues typedValues;
    base::Result<Words> parsed = ParseFlags(cmd, found.rest, typedValues);
    static_cast<void>(parsed);
    forEachFlag(cmd, [&](const Flag& flag) {
      if (flag.required && !typedValues.Changed(flag)) addFlag(answer, cmd, flag, current);
    });
  }
  return answer;
}

void completeRun(const Invocation& cmd, const Words& words) {
  Words typed = words;
  std::string_view current;
  if (!typed.empty()) {
    current = typed.back();
    typed.pop_back();
  }
  Answer answer = answerFor(cmd, std::move(typed), current);
  answer.lines += ':';
  answer.lines += std::to_string(answer.directive);
  answer.lines += '\n';
  std::fwrite(answer.lines.data(), 1, answer.lines.size(), cmd.Out());
}

}  // namespace

Command CompleteRequestCommand() {
  return Command{
      .use = "__complete [command-line]",
      .short_desc = "Request shell completion choices for the specified command-line",
      .run = completeRun,
      .hidden = true,
      .no_flags_in_use_line = true,
      .raw_words = true,
      .is_request = true,
      .alias = "__completeNoDesc",
  };
}

}  // namespace vexmar::command
