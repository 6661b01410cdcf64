#pragma once

#include "base/result.hpp"
#include "command/command.hpp"
#include "command/invocation.hpp"

namespace vexmar::command {

// Runs `tree` once over `args` (the words after the program's name): resolves the command
// words, parses flags, shows help or runs the hooks and the handler. Everything the run decides
// lives in a fresh `Invocation`; the tree is only read. A failure is reported on `io.err` (error
// line, then either a hint to use --help or the usage text) and returned, so the caller can
// repeat it and pick the status.
base::Result<void> Execute(const Tree& tree, const Words& args, Streams io = {});

}  // namespace vexmar::command
