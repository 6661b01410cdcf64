#include "command/builtins.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include "base/format.hpp"
#include "command/invocation.hpp"
#include "command/resolve.hpp"
#include "command/scripts.hpp"
#include "command/usage.hpp"

namespace vexmar::command {
namespace {

// Long descriptions of the built-in commands; "%[1]s" stands for the root's name.
constexpr std::string_view kHelpHelp =
    "Help provides help for any command in the application.\n"
    "Simply type %[1]s help [path to command] for full details.";
constexpr std::string_view kCompletionHelp =
    "Generate the autocompletion script for %[1]s for the specified shell.\n"
    "See each sub-command's help for details on how to use the generated script.\n";
constexpr std::string_view kBashHelp =
    "Generate the autocompletion script for the bash shell.\n"
    "\n"
    "This script depends on the 'bash-completion' package.\n"
    "If it is not installed already, you can install it via your OS's package manager.\n"
    "\n"
    "To load completions in your current shell session:\n"
    "\n"
    "\tsource <(%[1]s completion bash)\n"
    "\n"
    "To load completions for every new session, execute once:\n"
    "\n"
    "#### Linux:\n"
    "\n"
    "\t%[1]s completion bash > /etc/bash_completion.d/%[1]s\n"
    "\n"
    "#### macOS:\n"
    "\n"
    "\t%[1]s completion bash > $(brew --prefix)/etc/bash_completion.d/%[1]s\n"
    "\n"
    "You will need to start a new shell for this setup to take effect.\n";
constexpr std::string_view kZshHelp =
    "Generate the autocompletion script for the zsh shell.\n"
    "\n"
    "If shell completion is not already enabled in your environment you will need\n"
    "to enable it.  You can execute the following once:\n"
    "\n"
    "\techo \"autoload -U compinit; compinit\" >> ~/.zshrc\n"
    "\n"
    "To load completions in your current shell session:\n"
    "\n"
    "\tsource <(%[1]s completion zsh)\n"
    "\n"
    "To load completions for every new session, execute once:\n"
    "\n"
    "#### Linux:\n"
    "\n"
    "\t%[1]s completion zsh > \"${fpath[1]}/_%[1]s\"\n"
    "\n"
    "#### macOS:\n"
    "\n"
    "\t%[1]s completion zsh > $(brew --prefix)/share/zsh/site-functions/_%[1]s\n"
    "\n"
    "You will need to start a new shell for this setup to take effect.\n";
constexpr std::string_view kFishHelp =
    "Generate the autocompletion script for the fish shell.\n"
    "\n"
    "To load completions in your current shell session:\n"
    "\n"
    "\t%[1]s completion fish | source\n"
    "\n"
    "To load completions for every new session, execute once:\n"
    "\n"
    "\t%[1]s completion fish > ~/.config/fish/completions/%[1]s.fish\n"
    "\n"
    "You will need to start a new shell for this setup to take effect.\n";
constexpr std::string_view kPowershellHelp =
    "Generate the autocompletion script for powershell.\n"
    "\n"
    "To load completions in your current shell session:\n"
    "\n"
    "\t%[1]s completion powershell | Out-String | Invoke-Expression\n"
    "\n"
    "To load completions for every new session, add the output of the above command\n"
    "to your powershell profile.\n";

void writeText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// A word between back-quotes, or double-quoted when back-quotes cannot hold it.
void appendBackquoted(std::string& out, std::string_view word) {
  bool plain = word.find('`') == std::string_view::npos;
  for (unsigned char c : word) plain = plain && c >= 0x20 && c != 0x7f;
  if (!plain) {
    base::AppendQuoted(out, word);
    return;
  }
  out += '`';
  out += word;
  out += '`';
}

void helpRun(const Invocation& cmd, const Words& words) {
  Resolution found = cmd.Resolve(words);
  if (found.error) {
    std::string text = "Unknown help topic [";
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i > 0) text += ' ';
      appendBackquoted(text, words[i]);
    }
    text += "]\n";
    text += UsageText(cmd.Root(), HelpSwitch::Omitted);
    writeText(cmd.Err(), text);
    return;
  }
  writeText(cmd.Out(), HelpText(*found.cmd));
}

void scriptRun(const Invocation& cmd, const Words& /*words*/) {
  Descriptions descriptions =
      cmd.FlagOn("no-descriptions") ? Descriptions::Hidden : Descriptions::Shown;
  writeText(cmd.Out(), CompletionScript(cmd.Selected().Name(), cmd.Root().Name(), descriptions));
}

// Whether a shell subcommand's use line mentions its flags.
enum class UseLineFlags { Shown, Omitted };

Command shellCommand(std::string_view shell, std::string_view short_desc,
                     std::string_view long_desc, UseLineFlags use_line_flags) {
  return Command{
      .use = shell,
      .short_desc = short_desc,
      .long_desc = long_desc,
      .run = scriptRun,
      .no_args = true,
      .no_flags_in_use_line = use_line_flags == UseLineFlags::Omitted,
      .expand_root_name = true,
      .flags = {Flag{.name = "no-descriptions",
                     .kind = FlagKind::Switch,
                     .usage = "disable completion descriptions"}},
  };
}

}  // namespace

Command HelpCommand() {
  return Command{
      .use = "help [command]",
      .short_desc = "Help about any command",
      .long_desc = kHelpHelp,
      .run = helpRun,
      .expand_root_name = true,
      .is_help_command = true,
  };
}

Command CompletionCommand() {
  return Command{
      .use = "completion",
      .short_desc = "Generate the autocompletion script for the specified shell",
      .long_desc = kCompletionHelp,
      .no_args = true,
      .expand_root_name = true,
      .children =
          {
              shellCommand("bash", "Generate the autocompletion script for bash", kBashHelp,
                           UseLineFlags::Omitted),
              shellCommand("zsh", "Generate the autocompletion script for zsh", kZshHelp,
                           UseLineFlags::Shown),
              shellCommand("fish", "Generate the autocompletion script for fish", kFishHelp,
                           UseLineFlags::Shown),
              shellCommand("powershell", "Generate the autocompletion script for powershell",
                           kPowershellHelp, UseLineFlags::Shown),
          },
  };
}

}  // namespace vexmar::command
