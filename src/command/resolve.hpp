#pragma once

#include <optional>

#include "base/result.hpp"
#include "command/command.hpp"

namespace vexmar::command {

// The command that a list of words selects, the words left for it, and the failure, if any.
struct Resolution {
  const Command* cmd = nullptr;
  Words rest;
  std::optional<base::Error> error;
};

// Walks from `root` down the children named by the command words, skipping flags and the
// values they would take. Names match exactly; the request command matches only when
// `request` allows it. At the root, a leftover positional word is an unknown command.
Resolution Resolve(const Command& root, Words words,
                   Command::Request request = Command::Request::Unreachable);

// Index in `words` of the first word that is neither a flag nor a flag's value, as `cmd`
// sees its flags; words.size() when there is none or "--" comes first.
std::size_t FirstCommandWord(const Command& cmd, const Words& words);

}  // namespace vexmar::command
