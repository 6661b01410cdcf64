#include "command/command.hpp"

#include <algorithm>
#include <utility>

#include "command/builtins.hpp"

namespace vexmar::command {
namespace {

// The `--help`/`-h` switch, unless the command defines a `help` flag of its own; the short
// form only when no flag in scope claims it.
void addHelpSwitch(Command& cmd) {
  for (const Flag& flag : cmd.flags) {
    if (flag.name == "help") return;
  }
  char letter = cmd.LookupShorthand('h') == nullptr ? 'h' : 0;
  cmd.flags.push_back(
      {.name = "help", .shorthand = letter, .kind = FlagKind::Switch, .help_switch = true});
}

// Links `cmd`'s children to it, sorts them for help and gives each command its help switch.
// Children are never added after this, so the links stay valid.
void finish(Command& cmd) {
  cmd.sorted_children.clear();
  for (Command& child : cmd.children) {
    child.parent = &cmd;
    cmd.sorted_children.push_back(&child);
  }
  std::stable_sort(cmd.sorted_children.begin(), cmd.sorted_children.end(),
                   [](const Command* a, const Command* b) { return a->Name() < b->Name(); });
  addHelpSwitch(cmd);
  for (Command& child : cmd.children) finish(child);
}

}  // namespace

Tree::Tree(Command root) : root_(std::move(root)) {
  root_.parent = nullptr;
  root_.children.push_back(HelpCommand());
  root_.children.push_back(CompleteRequestCommand());
  root_.children.push_back(CompletionCommand());
  finish(root_);
}

std::string_view Command::Name() const { return use.substr(0, use.find(' ')); }

void Command::AppendPath(std::string& out) const {
  if (parent != nullptr) {
    parent->AppendPath(out);
    out += ' ';
  }
  out += Name();
}

std::string Command::Path() const {
  std::string path;
  AppendPath(path);
  return path;
}

const Command& Command::Root() const {
  const Command* node = this;
  while (node->parent != nullptr) node = node->parent;
  return *node;
}

const Command* Command::FindChild(std::string_view word, Request request) const {
  for (const Command& child : children) {
    if (child.is_request && request == Request::Unreachable) continue;
    if (child.Name() == word || (!child.alias.empty() && child.alias == word)) return &child;
  }
  return nullptr;
}

const Flag* Command::LookupFlag(std::string_view name) const {
  const Flag* found = nullptr;
  ForEachFlagInScope([&](const Flag& flag, const Command&) {
    if (found == nullptr && flag.name == name) found = &flag;
  });
  return found;
}

const Flag* Command::LookupShorthand(char letter) const {
  const Flag* found = nullptr;
  ForEachFlagInScope([&](const Flag& flag, const Command&) {
    if (found == nullptr && flag.shorthand == letter) found = &flag;
  });
  return found;
}

bool Command::IsAvailable() const {
  if (hidden || is_help_command) return false;
  return HasHandler() || HasAvailableChildren();
}

bool Command::HasAvailableChildren() const {
  return std::any_of(children.begin(), children.end(),
                     [](const Command& child) { return child.IsAvailable(); });
}

bool Command::HasAvailableFlags(HelpSwitch help) const {
  bool any = false;
  ForEachFlagInScope([&](const Flag& flag, const Command&) {
    any = any || (!flag.hidden && (help == HelpSwitch::Shown || !flag.help_switch));
  });
  return any;
}

bool Command::HasAvailableLocalFlags(HelpSwitch help) const {
  return std::any_of(flags.begin(), flags.end(), [help](const Flag& flag) {
    return !flag.hidden && (help == HelpSwitch::Shown || !flag.help_switch);
  });
}

std::size_t Command::MaxChildNameLength() const {
  std::size_t longest = 0;
  for (const Command& child : children) {
    // Only a run that selected the request command reaches it, and such a run lists nothing.
    if (!child.is_request) longest = std::max(longest, child.Name().size());
  }
  return longest;
}

}  // namespace vexmar::command
