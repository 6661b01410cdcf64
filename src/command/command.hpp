#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace vexmar::command {

struct Invocation;

// Words of a command line; they point into the process's arguments or a caller's storage.
using Words = std::vector<std::string_view>;
// A handler that cannot fail; `cmd` is the run, seen from the selected command.
using PlainHandler = void (*)(const Invocation& cmd, const Words& words);
// A handler that reports failure by returning an error.
using ErrorHandler = base::Result<void> (*)(const Invocation& cmd, const Words& words);
// A pre-run or post-run hook.
using Hook = void (*)(const Invocation& cmd, const Words& words);

// Whether a flag takes a text value or is an on/off switch.
enum class FlagKind { Text, Switch };

// The definition of one flag; what a command line sets lives in the run (`FlagValues`).
struct Flag {
  std::string_view name{};
  char shorthand = 0;
  FlagKind kind = FlagKind::Text;
  std::string_view usage{};
  std::string_view default_value{};
  bool persistent = false;
  bool required = false;
  bool hidden = false;
  // The `--help` switch: its usage reads "help for " and the command's name.
  bool help_switch = false;
};

// Whether a listing counts a command's `--help` switch. Help texts show it; the root's usage
// after an unknown help topic does not, since that run never gave the root its switch.
enum class HelpSwitch { Shown, Omitted };

// A node of the command tree: pure definition, an aggregate so records read as designated
// initializers. A `Tree` links the nodes once; from then on they are only read.
struct Command {
  std::string_view use{};  // name, then anything shown after it in the use line
  std::string_view short_desc{};
  std::string_view long_desc{};
  std::string_view example{};
  PlainHandler run = nullptr;
  ErrorHandler run_e = nullptr;
  Hook pre_run = nullptr;   // applies to this command and all below it
  Hook post_run = nullptr;  // applies to this command and all below it
  bool hidden = false;
  bool no_args = false;               // positional words are rejected
  bool no_flags_in_use_line = false;  // keep " [flags]" out of the use line
  bool raw_words = false;             // words go to the handler unparsed
  bool expand_root_name = false;      // "%[1]s" in the descriptions stands for the root's name
  bool is_help_command = false;       // the built-in help command
  bool is_request = false;            // the hidden completion-request command
  std::string_view alias{};
  std::vector<Flag> flags{};
  // Children in the order they were attached: the order of suggestions.
  std::vector<Command> children{};

  // Set by the `Tree`: the parent, and the children sorted by name (the order of help).
  const Command* parent = nullptr;
  std::vector<const Command*> sorted_children{};

  // The first word of the use line.
  std::string_view Name() const;
  // Names from the root down, separated by blanks.
  void AppendPath(std::string& out) const;
  std::string Path() const;
  const Command& Root() const;

  // The child named (or aliased) exactly `word`, or null; the request command only when
  // `request` says it may be reached.
  enum class Request { Reachable, Unreachable };
  const Command* FindChild(std::string_view word, Request request) const;

  // Calls `visit(flag, owner)` for every flag a command line here may set: this command's own
  // flags, then each ancestor's persistent flags, nearest first. A name defined twice is
  // visited twice; `LookupFlag` tells which one wins.
  template <typename Visit>
  void ForEachFlagInScope(Visit visit) const;
  // The flag called `name` among this command's flags and its ancestors' persistent flags.
  const Flag* LookupFlag(std::string_view name) const;
  // The same, by short form.
  const Flag* LookupShorthand(char letter) const;

  bool HasHandler() const { return run != nullptr || run_e != nullptr; }
  // Not hidden, not the built-in help, and either runnable or with an available child.
  bool IsAvailable() const;
  bool HasAvailableChildren() const;
  // Any visible flag, own or inherited.
  bool HasAvailableFlags(HelpSwitch help = HelpSwitch::Shown) const;
  // Any visible flag defined on this command itself.
  bool HasAvailableLocalFlags(HelpSwitch help = HelpSwitch::Shown) const;
  // Length of the longest child name, for the command list.
  std::size_t MaxChildNameLength() const;
};

// The one way to make a runnable tree: takes the program's commands under `root`, appends the
// built-in help, completion-request and completion commands, gives every command its `--help`
// switch, then links parents and sorts children. Built once; only read afterwards.
class Tree {
 public:
  explicit Tree(Command root);
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  const Command& Root() const { return root_; }

 private:
  Command root_;
};

// --- Inline implementations ---

template <typename Visit>
void Command::ForEachFlagInScope(Visit visit) const {
  for (const Command* node = this; node != nullptr; node = node->parent) {
    for (const Flag& flag : node->flags) {
      if (node == this || flag.persistent) visit(flag, *node);
    }
  }
}

}  // namespace vexmar::command
