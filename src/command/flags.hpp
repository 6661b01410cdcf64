#pragma once

#include <string_view>

#include "base/result.hpp"
#include "command/command.hpp"

namespace vexmar::command {

// Parses `words` against the flags of `cmd` (its own and its ancestors' persistent ones),
// setting each flag that occurs; returns the positional words in order. Flags and positional
// words may be interleaved; "--" makes every later word positional.
base::Result<Words> ParseFlags(Command& cmd, const Words& words);

// `letter` as a single-quoted character literal with backslash escapes: 'c', '\n', '\x01'.
void AppendQuotedChar(std::string& out, unsigned char letter);

}  // namespace vexmar::command
