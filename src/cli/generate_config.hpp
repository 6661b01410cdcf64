#pragma once

#include "command/command.hpp"

namespace vexmar::cli {

// `generate_config`: writes a configuration adapted to this host to standard output.
extern command::Command generateConfigCmd;

// Handler of `generate_config`.
void generateConfigHandler(command::Command& cmd, const command::Words& words);

// Attaches `generate_config` to `root`.
void AttachGenerateConfigCmd(command::Command& root);

}  // namespace vexmar::cli
