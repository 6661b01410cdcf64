#pragma once

#include <string>
#include <string_view>

#include "command/command.hpp"

namespace vexmar::command {

// "\n\nDid you mean this?\n" and a tab-indented line per child of `cmd` whose name is within
// two edits of `word` or starts with it, letter case ignored; empty when none is close.
std::string SuggestionsText(const Command& cmd, std::string_view word);

}  // namespace vexmar::command
