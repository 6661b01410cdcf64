#pragma once

#include <string_view>

#include "base/result.hpp"
#include "command/command.hpp"
#include "command/invocation.hpp"

namespace vexmar::command {

// Parses `words` against the flags of `cmd` (its own and its ancestors' persistent ones),
// recording each flag that occurs in `values`; returns the positional words in order. Flags
// and positional words may be interleaved; "--" makes every later word positional.
base::Result<Words> ParseFlags(const Command& cmd, const Words& words, FlagValues& values);

// `letter` as a single-quoted character literal with backslash escapes: 'c', '\n', '\x01'.
void AppendQuotedChar(std::string& out, unsigned char letter);

}  // namespace vexmar::command
