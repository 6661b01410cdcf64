#pragma once

#include <string>
#include <string_view>

#include "command/command.hpp"

namespace vexmar::command {

// The use line: the command's path and use words, plus " [flags]" when it has visible flags.
std::string UseLine(const Command& cmd, HelpSwitch help = HelpSwitch::Shown);
// The usage text written after errors and at the end of help; ends in a newline.
std::string UsageText(const Command& cmd, HelpSwitch help = HelpSwitch::Shown);
// The help text: the long (or short) description, then the usage text.
std::string HelpText(const Command& cmd);
// The flag table of `cmd`'s own visible flags, one line per flag sorted by name, each line
// ending in a newline.
std::string FlagTable(const Command& cmd, HelpSwitch help = HelpSwitch::Shown);
// The same table for the persistent flags `cmd` inherits from its ancestors.
std::string InheritedFlagTable(const Command& cmd);
// The help text of one flag of `cmd` as its table line shows it, default included.
std::string FlagUsage(const Command& cmd, const Flag& flag);
// `text` with "%[1]s" replaced by the root's name when `cmd` asks for it.
std::string Describe(const Command& cmd, std::string_view text);

}  // namespace vexmar::command
