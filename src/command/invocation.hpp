#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

#include "command/command.hpp"
#include "command/resolve.hpp"
#include "command/scripts.hpp"

namespace vexmar::command {

// Streams a run writes to: results and help on `out`, errors and usage on `err`.
struct Streams {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// What a command line set, by flag definition: one entry per flag that occurred.
class FlagValues {
 public:
  // Records an occurrence of `flag`: its text `value`, or for a switch its state `on`.
  void Set(const Flag& flag, std::string_view value, bool on);
  // Whether `flag` occurred at all, with any value.
  bool Changed(const Flag& flag) const;
  // The text in effect: the last one given, else the default.
  std::string_view Value(const Flag& flag) const;
  // Whether a switch was set on by its last occurrence.
  bool On(const Flag& flag) const;

 private:
  struct Entry {
    const Flag* flag;
    std::string_view value;
    bool on;
  };
  const Entry* find(const Flag& flag) const;

  std::vector<Entry> entries_;
};

// Everything one run decides, apart from the tree it runs: the selected command, the flags
// the command line set, the streams and whether completion answers carry descriptions.
// Handlers and hooks see it read-only.
struct Invocation {
  const Command* selected = nullptr;
  FlagValues values{};
  Streams io{};
  Descriptions descriptions = Descriptions::Shown;
  // The request command stays reachable only in a run that selected it.
  Command::Request request = Command::Request::Unreachable;

  const Command& Selected() const { return *selected; }
  const Command& Root() const { return selected->Root(); }
  // Value of the text flag `name` in scope of the selected command; empty when undefined.
  std::string_view FlagValue(std::string_view name) const;
  // Whether the switch `name` in scope of the selected command is on.
  bool FlagOn(std::string_view name) const;
  std::FILE* Out() const { return io.out; }
  std::FILE* Err() const { return io.err; }
  // Resolves `words` from the root as this run's first resolution did.
  Resolution Resolve(Words words) const;
};

}  // namespace vexmar::command
