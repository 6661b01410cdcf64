#pragma once

#include <string>

#include "command/command.hpp"
#include "sections.hpp"

namespace vexmar::manpage {

// Gives every command below `root` (and `root` itself) its help switch, as a run would.
void AddHelpFlags(command::Command& root);

// The SYNOPSIS section: one line per runnable command, from its use line.
std::string SynopsisSection(command::Command& root);

// The OPTIONS section: the flags of the root command.
std::string OptionsSection(command::Command& root);

// The COMMANDS section: each command's description, flags and example, depth first in the
// order help lists them; the completion scripts with their places in the packages `files`.
std::string CommandsSection(command::Command& root, const InstalledFiles& files);

}  // namespace vexmar::manpage
