#pragma once

#include <string>

#include "command/command.hpp"
#include "sections.hpp"

namespace vexmar::manpage {

// The SYNOPSIS section: one line per runnable command, from its use line.
std::string SynopsisSection(const command::Command& root);

// The OPTIONS section: the flags of the root command.
std::string OptionsSection(const command::Command& root);

// The COMMANDS section: each command's description, flags and example, depth first in the
// order help lists them; the completion scripts with their places in the packages `files`.
std::string CommandsSection(const command::Command& root, const InstalledFiles& files);

}  // namespace vexmar::manpage
