#pragma once

#include "base/result.hpp"
#include "command/command.hpp"
#include "command/invocation.hpp"

namespace vexmar::cli {

// `check`: takes a configuration file name and reports success.
extern const command::Command checkDiffCmd;

// Handler of `check`: succeeds at once without reading --config.
base::Result<void> checkDiffHandler(const command::Invocation& cmd, const command::Words& words);

// Removes the configured tmp_dir, if any, and logs the outcome; never fails.
void cleanup();

}  // namespace vexmar::cli
