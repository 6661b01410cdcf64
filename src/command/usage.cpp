#include "command/usage.hpp"

#include <algorithm>
#include <vector>

#include "base/format.hpp"

namespace vexmar::command {
namespace {

constexpr std::size_t kMinNamePadding = 11;
constexpr std::string_view kRootNameMark = "%[1]s";

std::string_view trimRight(std::string_view text) {
  std::size_t end = text.find_last_not_of(" \t\n\v\f\r");
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

void appendPadded(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

void appendCommandList(std::string& out, const Command& cmd) {
  std::size_t width = std::max(kMinNamePadding, cmd.MaxChildNameLength());
  out += "\n\nAvailable Commands:";
  for (const Command* child : cmd.sorted_children) {
    if (!child->IsAvailable() && !child->is_help_command) continue;
    out += "\n  ";
    appendPadded(out, child->Name(), width);
    out += ' ';
    out += Describe(*child, child->short_desc);
  }
}

// Left part of a flag's table line: "  -c, --config string" or "      --name".
std::string flagLeftPart(const Flag& flag) {
  std::string left =
      flag.shorthand != 0 ? std::string("  -") + flag.shorthand + ", --" : std::string("      --");
  left += flag.name;
  if (flag.kind == FlagKind::Text) left += " string";
  return left;
}

void appendFlagUsage(std::string& out, const Command& cmd, const Flag& flag) {
  if (flag.help_switch) {
    out += "help for ";
    out += cmd.Name();
  } else {
    out += flag.usage;
  }
  if (flag.kind == FlagKind::Text && !flag.default_value.empty()) {
    out += " (default ";
    base::AppendQuoted(out, flag.default_value);
    out += ')';
  }
}

std::vector<const Flag*> localFlags(const Command& cmd, HelpSwitch help) {
  std::vector<const Flag*> shown;
  for (const Flag& flag : cmd.flags) {
    if (!flag.hidden && (help == HelpSwitch::Shown || !flag.help_switch)) shown.push_back(&flag);
  }
  return shown;
}

// Ancestors' persistent flags that no nearer command redefines.
std::vector<const Flag*> inheritedFlags(const Command& cmd) {
  std::vector<const Flag*> shown;
  cmd.ForEachFlagInScope([&](const Flag& flag, const Command& owner) {
    if (&owner != &cmd && !flag.hidden && cmd.LookupFlag(flag.name) == &flag) {
      shown.push_back(&flag);
    }
  });
  return shown;
}

std::string flagTable(const Command& cmd, std::vector<const Flag*> shown) {
  std::sort(shown.begin(), shown.end(),
            [](const Flag* a, const Flag* b) { return a->name < b->name; });
  std::vector<std::string> lefts;
  std::size_t longest = 0;
  for (const Flag* flag : shown) {
    lefts.push_back(flagLeftPart(*flag));
    longest = std::max(longest, lefts.back().size());
  }
  std::string table;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    appendPadded(table, lefts[i], longest + 3);
    appendFlagUsage(table, cmd, *shown[i]);
    table += '\n';
  }
  return table;
}

}  // namespace

std::string FlagUsage(const Command& cmd, const Flag& flag) {
  std::string out;
  appendFlagUsage(out, cmd, flag);
  return out;
}

std::string Describe(const Command& cmd, std::string_view text) {
  std::string out;
  if (!cmd.expand_root_name) return std::string(text);
  std::string_view name = cmd.Root().Name();
  for (std::size_t mark; (mark = text.find(kRootNameMark)) != std::string_view::npos;) {
    out += text.substr(0, mark);
    out += name;
    text.remove_prefix(mark + kRootNameMark.size());
  }
  out += text;
  return out;
}

std::string UseLine(const Command& cmd, HelpSwitch help) {
  std::string line;
  if (cmd.parent != nullptr) {
    cmd.parent->AppendPath(line);
    line += ' ';
  }
  line += cmd.use;
  if (!cmd.no_flags_in_use_line && cmd.HasAvailableFlags(help) &&
      line.find("[flags]") == std::string::npos) {
    line += " [flags]";
  }
  return line;
}

std::string FlagTable(const Command& cmd, HelpSwitch help) {
  return flagTable(cmd, localFlags(cmd, help));
}

std::string InheritedFlagTable(const Command& cmd) { return flagTable(cmd, inheritedFlags(cmd)); }

std::string UsageText(const Command& cmd, HelpSwitch help) {
  std::string text = "Usage:";
  bool listsChildren = cmd.HasAvailableChildren();
  if (cmd.HasHandler()) {
    text += "\n  ";
    text += UseLine(cmd, help);
  }
  if (listsChildren) {
    text += "\n  ";
    cmd.AppendPath(text);
    text += " [command]";
  }
  if (!cmd.example.empty()) {
    text += "\n\nExamples:\n";
    text += cmd.example;
  }
  if (listsChildren) appendCommandList(text, cmd);
  if (cmd.HasAvailableLocalFlags(help)) {
    text += "\n\nFlags:\n";
    text += trimRight(FlagTable(cmd, help));
  }
  std::string inherited = InheritedFlagTable(cmd);
  if (!inherited.empty()) {
    text += "\n\nGlobal Flags:\n";
    text += trimRight(inherited);
  }
  if (listsChildren) {
    text += "\n\nUse \"";
    cmd.AppendPath(text);
    text += " [command] --help\" for more information about a command.";
  }
  text += '\n';
  return text;
}

std::string HelpText(const Command& cmd) {
  std::string_view description = cmd.long_desc.empty() ? cmd.short_desc : cmd.long_desc;
  std::string text = Describe(cmd, description);
  text.resize(trimRight(text).size());
  if (!text.empty()) text += "\n\n";
  if (cmd.HasHandler() || !cmd.children.empty()) text += UsageText(cmd);
  return text;
}

}  // namespace vexmar::command
