#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace vexmar::command {

struct Command;

// Words of a command line; they point into the process's arguments or a caller's storage.
using Words = std::vector<std::string_view>;
// A handler that cannot fail.
using PlainHandler = void (*)(Command& cmd, const Words& words);
// A handler that reports failure by returning an error.
using ErrorHandler = base::Result<void> (*)(Command& cmd, const Words& words);
// A pre-run or post-run hook.
using Hook = void (*)(Command& cmd, const Words& words);

// Whether a flag takes a text value or is an on/off switch.
enum class FlagKind { Text, Switch };

// One flag of a command: its definition and what the command line set.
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

  // Parse state: the text value, the switch state, and whether it occurred at all.
  std::string_view value{};
  bool on = false;
  bool changed = false;

  // The value in effect: the last one given, else the default.
  std::string_view Value() const { return changed ? value : default_value; }
};

// Streams a run writes to: results and help on `out`, errors and usage on `err`.
struct Streams {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// A node of the command tree; an aggregate, so records read as designated initializers. The program's commands are static records wired up once at
// start; the built-in ones are attached by Execute.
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
  bool no_args = false;             // positional words are rejected
  bool no_flags_in_use_line = false;  // keep " [flags]" out of the use line
  bool raw_words = false;           // words go to the handler unparsed
  bool expand_root_name = false;    // "%[1]s" in the descriptions stands for the root's name
  bool is_help_command = false;      // the built-in help command
  std::string_view alias{};
  std::vector<Flag> flags{};

  // Tree links, kept by AddCommand and RemoveCommand.
  Command* parent = nullptr;
  std::vector<Command*> children{};
  bool children_sorted = false;

  // The first word of the use line.
  std::string_view Name() const;
  // Names from the root down, separated by blanks.
  void AppendPath(std::string& out) const;
  std::string Path() const;
  Command& Root();
  const Command& Root() const;
  // Children sorted by name; sorted in place the first time it is asked.
  const std::vector<Command*>& SortedChildren();

  // Attaches `child` as the last child.
  void AddCommand(Command& child);
  // Detaches `child` if it is attached here.
  void RemoveCommand(Command& child);
  // The child named (or aliased) exactly `word`, or null.
  Command* FindChild(std::string_view word) const;

  // Defines a flag on this command; returns it for further settings.
  Flag& AddFlag(const Flag& flag);
  // Gives the command its `--help`/`-h` switch unless it has one.
  void AddHelpFlag();
  // The flag called `name` among this command's flags and its ancestors' persistent flags.
  Flag* LookupFlag(std::string_view name);
  const Flag* LookupFlag(std::string_view name) const;
  // The same, by short form.
  Flag* LookupShorthand(char letter);
  // Value of the text flag `name`, empty when there is no such flag.
  std::string_view FlagValue(std::string_view name) const;

  bool HasHandler() const { return run != nullptr || run_e != nullptr; }
  // Not hidden, not the built-in help, and either runnable or with an available child.
  bool IsAvailable() const;
  bool HasAvailableChildren() const;
  // Any visible flag, own or inherited.
  bool HasAvailableFlags() const;
  // Any visible flag defined on this command itself.
  bool HasAvailableLocalFlags() const;
  // Length of the longest child name, for the command list.
  std::size_t MaxChildNameLength() const;
};

}  // namespace vexmar::command
