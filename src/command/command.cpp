#include "command/command.hpp"

#include <algorithm>
#include <utility>

namespace vexmar::command {

std::string_view Command::Name() const {
  return use.substr(0, use.find(' '));
}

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

Command& Command::Root() { return const_cast<Command&>(std::as_const(*this).Root()); }

const Command& Command::Root() const {
  const Command* node = this;
  while (node->parent != nullptr) node = node->parent;
  return *node;
}

const std::vector<Command*>& Command::SortedChildren() {
  if (!children_sorted) {
    std::stable_sort(children.begin(), children.end(),
                     [](const Command* a, const Command* b) { return a->Name() < b->Name(); });
    children_sorted = true;
  }
  return children;
}

void Command::AddCommand(Command& child) {
  child.parent = this;
  children.push_back(&child);
  children_sorted = false;
}

void Command::RemoveCommand(Command& child) {
  auto it = std::find(children.begin(), children.end(), &child);
  if (it == children.end()) return;
  children.erase(it);
  child.parent = nullptr;
}

Command* Command::FindChild(std::string_view word) const {
  for (Command* child : children) {
    if (child->Name() == word || (!child->alias.empty() && child->alias == word)) return child;
  }
  return nullptr;
}

Flag& Command::AddFlag(const Flag& flag) {
  flags.push_back(flag);
  return flags.back();
}

void Command::AddHelpFlag() {
  for (const Flag& flag : flags) {
    if (flag.name == "help") return;
  }
  // The short form only when no other flag of this command claims it.
  char letter = LookupShorthand('h') == nullptr ? 'h' : 0;
  AddFlag({.name = "help", .shorthand = letter, .kind = FlagKind::Switch, .help_switch = true});
}

Flag* Command::LookupFlag(std::string_view name) {
  return const_cast<Flag*>(std::as_const(*this).LookupFlag(name));
}

const Flag* Command::LookupFlag(std::string_view name) const {
  for (const Command* node = this; node != nullptr; node = node->parent) {
    for (const Flag& flag : node->flags) {
      if (flag.name == name && (node == this || flag.persistent)) return &flag;
    }
  }
  return nullptr;
}

Flag* Command::LookupShorthand(char letter) {
  for (Command* node = this; node != nullptr; node = node->parent) {
    for (Flag& flag : node->flags) {
      if (flag.shorthand == letter && (node == this || flag.persistent)) return &flag;
    }
  }
  return nullptr;
}

std::string_view Command::FlagValue(std::string_view name) const {
  const Flag* flag = LookupFlag(name);
  return flag != nullptr ? flag->Value() : std::string_view{};
}

bool Command::IsAvailable() const {
  if (hidden || is_help_command) return false;
  return HasHandler() || HasAvailableChildren();
}

bool Command::HasAvailableChildren() const {
  return std::any_of(children.begin(), children.end(),
                     [](const Command* child) { return child->IsAvailable(); });
}

bool Command::HasAvailableFlags() const {
  for (const Command* node = this; node != nullptr; node = node->parent) {
    for (const Flag& flag : node->flags) {
      if (!flag.hidden && (node == this || flag.persistent)) return true;
    }
  }
  return false;
}

bool Command::HasAvailableLocalFlags() const {
  return std::any_of(flags.begin(), flags.end(), [](const Flag& flag) { return !flag.hidden; });
}

std::size_t Command::MaxChildNameLength() const {
  std::size_t longest = 0;
  for (const Command* child : children) longest = std::max(longest, child->Name().size());
  return longest;
}

}  // namespace vexmar::command
