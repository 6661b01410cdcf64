#pragma once

#include <string>
#include <string_view>

namespace vexmar::cli {

// Appends `name` to `out` so that it cannot steer a terminal: control bytes, DEL, C1 controls
// and bytes that are not UTF-8 become C-style escapes ("\n", "\033"), and a backslash doubles,
// as `ls -b` shows names. Printable text, Chinese included, stays as it is.
void AppendTerminalSafe(std::string& out, std::string_view name);

}  // namespace vexmar::cli
