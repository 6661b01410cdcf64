#pragma once

#include <string>

#include "command/command.hpp"

namespace vexmar::manpage {

// Gives every command below `root` (and `root` itself) its help switch, as a run would.
void AddHelpFlags(command::Command& root);

// The SYNOPSIS section: one line per runnable command, from its use line.
std::string SynopsisSection(command::Command& root);

// The OPTIONS section: the flags of the root command.
std::string OptionsSection(command::Command& root);

// The COMMANDS section: each command's description, flags and example, depth first in the
// order help lists them.
std::string CommandsSection(command::Command& root);

}  // namespace vexmar::manpage
