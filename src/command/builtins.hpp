#pragma once

#include "command/command.hpp"

namespace vexmar::command {

// The built-in `help` command, made on first use.
Command& HelpCommand();
// The built-in `completion` command with its bash, zsh, fish and powershell subcommands.
Command& CompletionCommand();
// The hidden completion-request command `__complete` (alias `__completeNoDesc`).
Command& CompleteRequestCommand();
// Whether the request command answers with descriptions (it was called as `__complete`).
void SetRequestDescriptions(bool shown);

}  // namespace vexmar::command
