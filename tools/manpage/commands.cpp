/*
 * Builds the SYNOPSIS, OPTIONS and COMMANDS sections of the page as roff text from the command
 * tree. listedCommands flattens the tree depth first through sorted_children. It keeps only
 * commands that are available or the help command, and drops a skipped command's whole subtree.
 * For each command the public functions then append the use line from command::UseLine, the
 * visible flags sorted by name, and the description. A completion subcommand gets the packaged
 * setup text from CompletionSetUp instead of its description when that text is not empty.
 */
#include "commands.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "command/usage.hpp"
#include "roff.hpp"
#include "sections.hpp"

namespace vexmar::manpage {
namespace {

using command::Command;
using command::Flag;

// Commands help lists: the visible ones and the built-in help.
bool isListed(const Command& cmd) { return cmd.IsAvailable() || cmd.is_help_command; }

// Every listed command below `cmd`, depth first, children sorted by name.
void collect(const Command& cmd, std::vector<const Command*>& out) {
  for (const Command* child : cmd.sorted_children) {
    // Skipping before the recursion also leaves out every descendant of an unlisted command, even
    // descendants that would be listed themselves.
    if (!isListed(*child)) continue;
    out.push_back(child);
    collect(*child, out);
  }
}

std::vector<const Command*> listedCommands(const Command& root) {
  std::vector<const Command*> all;
  collect(root, all);
  return all;
}

// A use line in roff: command words bold, bracketed words italic in their brackets.
void appendUseLine(std::string& out, const Command& cmd) {
  // The use line is split on single spaces. For "app run [flags] [args]", bold becomes "app run"
  // and optional holds "flags" and "args". Bracketed words always come after all the bold words,
  // even when they sit between them in the use line.
  std::string use = command::UseLine(cmd);
  std::string_view line = use;
  std::string bold;
  std::vector<std::string_view> optional;
  while (!line.empty()) {
    std::size_t end = line.find(' ');
    std::string_view word = line.substr(0, end);
    if (word.starts_with('[') && word.ends_with(']')) {
      // Only the brackets are stripped here; the inner word is escaped when it is written out as
      // its own .RI line.
      optional.push_back(word.substr(1, word.size() - 2));
    } else {
      if (!bold.empty()) bold += ' ';
      bold += EscapeLiteral(word);
    }
    // On the last word find returned npos, so substr(0, npos) took the rest of the line; the empty
    // view then ends the loop.
    line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
  }
  out += ".B ";
  out += bold;
  out += '\n';
  for (std::string_view word : optional) {
    out += ".RI [ ";
    out += EscapeLiteral(word);
    out += " ]\n";
  }
}

// Leaves out hidden flags and sorts the rest by name. The pointers point into cmd.flags.
std::vector<const Flag*> sortedFlags(const Command& cmd) {
  std::vector<const Flag*> flags;
  for (const Flag& flag : cmd.flags) {
    if (!flag.hidden) flags.push_back(&flag);
  }
  std::sort(flags.begin(), flags.end(),
            [](const Flag* a, const Flag* b) { return a->name < b->name; });
  return flags;
}

void appendFlag(std::string& out, const Command& cmd, const Flag& flag) {
  out += ".TP\n";
  // A shorthand of 0 means there is none; otherwise "-x, " is written before the long name, with
  // the character itself not escaped.
  if (flag.shorthand != 0) {
    out += "\\fB\\-";
    out += flag.shorthand;
    out += "\\fR, ";
  }
  out += "\\fB\\-\\-";
  out += EscapeLiteral(flag.name);
  out += "\\fR";
  // Only Text flags get a value placeholder; a flag of any other kind is written as a bare switch.
  if (flag.kind == command::FlagKind::Text) out += " \\fIstring\\fR";
  out += '\n';
  out += Escape(command::FlagUsage(cmd, flag));
  out += '\n';
}

// The shell scripts of `completion` tell how to load them by hand; the page tells where the
// packages put them instead.
std::string packagedSetUp(const Command& cmd, const InstalledFiles& files) {
  // Only direct children of a command named completion qualify. CompletionSetUp still returns
  // empty for shell names it does not know, which sends appendCommand back to the normal
  // description.
  if (cmd.parent == nullptr || cmd.parent->Name() != "completion") return {};
  return CompletionSetUp(cmd.Name(), files);
}

void appendCommand(std::string& out, const Command& cmd, const InstalledFiles& files) {
  out += ".SS ";
  out += EscapeLiteral(cmd.Path());
  out += '\n';
  // The long description is used when present and the short one otherwise; text is used only when
  // no packaged setup applies.
  std::string_view text = cmd.long_desc.empty() ? cmd.short_desc : cmd.long_desc;
  if (std::string packaged = packagedSetUp(cmd, files); !packaged.empty()) {
    AppendParagraphs(out, packaged);
  } else {
    AppendParagraphs(out, command::Describe(cmd, text));
  }
  // Commands without a handler get no Usage block; the same test decides which commands
  // SynopsisSection lists.
  if (cmd.HasHandler()) {
    out += ".PP\nUsage:\n.RS 4\n";
    appendUseLine(out, cmd);
    out += ".RE\n";
  }
  if (!cmd.example.empty()) {
    out += ".PP\nExample:\n";
    AppendLiteral(out, cmd.example);
  }
  std::vector<const Flag*> flags = sortedFlags(cmd);
  // A command whose flags are all hidden, or that has none, gets no Flags heading at all.
  if (flags.empty()) return;
  out += ".PP\nFlags:\n.RS 4\n";
  for (const Flag* flag : flags) appendFlag(out, cmd, *flag);
  out += ".RE\n";
}

}  // namespace

std::string SynopsisSection(const Command& root) {
  std::string out = ".SH SYNOPSIS\n";
  appendUseLine(out, root);
  out += ".RI [ command ]\n";
  for (const Command* cmd : listedCommands(root)) {
    if (!cmd->HasHandler()) continue;
    // .br keeps each use line on a line of its own within the single SYNOPSIS paragraph.
    out += ".br\n";
    appendUseLine(out, *cmd);
  }
  return out;
}

std::string OptionsSection(const Command& root) {
  std::string out = ".SH OPTIONS\n";
  // Only the root's own flags go here; each subcommand's flags appear under its entry in COMMANDS.
  for (const Flag* flag : sortedFlags(root)) appendFlag(out, root, *flag);
  return out;
}

std::string CommandsSection(const Command& root, const InstalledFiles& files) {
  std::string out = ".SH COMMANDS\n";
  for (const Command* cmd : listedCommands(root)) appendCommand(out, *cmd, files);
  return out;
}

}  // namespace vexmar::manpage
