#pragma once

#include <cstdio>

#include "base/result.hpp"
#include "command/command.hpp"

namespace vexmar::command {

// Runs the tree under `root` once over `args` (the words after the program's name): attaches
// the built-in commands, resolves the command words, parses flags, shows help or runs the
// hooks and the handler. A failure is reported on `io.err` (error line, then either a hint to
// use --help or the usage text) and returned, so the caller can repeat it and pick the status.
base::Result<void> Execute(Command& root, const Words& args, Streams io = {});

// The output stream of the run in progress, for handlers that print results or help.
std::FILE* Out();
// The error stream of the run in progress.
std::FILE* Err();

}  // namespace vexmar::command
