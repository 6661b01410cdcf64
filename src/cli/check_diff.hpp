#pragma once

#include "base/result.hpp"
#include "command/command.hpp"

namespace vexmar::cli {

// `check`: takes a configuration file name and reports success.
extern command::Command checkDiffCmd;

// Handler of `check`: succeeds at once without reading --config.
base::Result<void> checkDiffHandler(command::Command& cmd, const command::Words& words);

// Removes the configured tmp_dir, if any, and logs the outcome; never fails.
void cleanup();

// Gives `check` its required --config flag and attaches it to `root`.
void AttachCheckDiffCmd(command::Command& root);

}  // namespace vexmar::cli
