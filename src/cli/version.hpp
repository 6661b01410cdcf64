#pragma once

#include "command/command.hpp"

namespace vexmar::cli {

// `version`: prints the build's version and the contact address.
extern command::Command versionCmd;

// Handler of `version`: writes "vexmar version: <version>" and "author: <address>".
void versionRun(command::Command& cmd, const command::Words& words);

// Attaches `version` to `root`.
void AttachVersionCmd(command::Command& root);

}  // namespace vexmar::cli
