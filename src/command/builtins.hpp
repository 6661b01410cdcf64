#pragma once

#include "command/command.hpp"

namespace vexmar::command {

// The built-in `help` command.
Command HelpCommand();
// The built-in `completion` command with its bash, zsh, fish and powershell subcommands.
Command CompletionCommand();
// The hidden completion-request command `__complete` (alias `__completeNoDesc`).
Command CompleteRequestCommand();

}  // namespace vexmar::command
