#pragma once

#include "command/command.hpp"
#include "command/invocation.hpp"

namespace vexmar::cli {

// `version`: prints the build's version and the contact address.
extern const command::Command versionCmd;

// Handler of `version`: writes "vexmar version: <version>" and "author: <address>".
void versionRun(const command::Invocation& cmd, const command::Words& words);

}  // namespace vexmar::cli
