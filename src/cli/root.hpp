#pragma once

#include "command/command.hpp"

namespace vexmar::cli {

// The root command `vexmar`, with the pre-run and post-run hooks every command runs under.
extern const command::Command rootCmd;

// Prepares the secondary server address and builds the command tree. Called once from main
// before Start.
void Init();
// The command tree: `rootCmd` with check, generate_config, lsimg and version attached in this
// order, then the built-in commands. Built on first use; read-only afterwards.
const command::Tree& CommandTree();
// Runs the command tree once over the process's arguments (`argv` without the program's name).
// On failure writes the error line again and ends the process with status 1.
void Start(int argc, char** argv);

// The required `--config`/`-c` flag that check and lsimg each define for themselves.
command::Flag ConfigFlag();

}  // namespace vexmar::cli
