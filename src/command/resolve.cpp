#include "command/resolve.hpp"

#include "base/format.hpp"
#include "command/suggest.hpp"

namespace vexmar::command {
namespace {

// A dashed word without "=" that would take the next word as its value: `--name` or `-x` for
// anything but a known switch. Unknown flags are assumed to take one. Words are resolved before
// any are parsed, when no command has been given its help switch yet: `--help` still takes the
// next word, so `vexmar --help check` shows the root's help.
bool takesNextWord(const Command& cmd, std::string_view word) {
  if (word.find('=') != std::string_view::npos) return false;
  const Flag* flag = nullptr;
  if (word.starts_with("--")) {
    flag = cmd.LookupFlag(word.substr(2));
  } else if (word.size() == 2) {
    flag = cmd.LookupShorthand(word[1]);
  } else {
    return false;
  }
  return flag == nullptr || flag->help_switch || flag->kind != FlagKind::Switch;
}

}  // namespace

std::size_t FirstCommandWord(const Command& cmd, const Words& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view word = words[i];
    if (word == "--") return words.size();
    if (!word.starts_with('-')) return i;
    if (takesNextWord(cmd, word)) ++i;
  }
  return words.size();
}

Resolution Resolve(const Command& root, Words words, Command::Request request) {
  const Command* current = &root;
  for (;;) {
    std::size_t index = FirstCommandWord(*current, words);
    if (index == words.size()) break;
    const Command* child = current->FindChild(words[index], request);
    if (child == nullptr) break;
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(index));
    current = child;
  }
  Resolution resolution{current, std::move(words), std::nullopt};
  if (current->parent == nullptr && !current->children.empty() && !current->no_args) {
    std::size_t index = FirstCommandWord(*current, resolution.rest);
    if (index < resolution.rest.size()) {
      std::string_view word = resolution.rest[index];
      resolution.error = base::Errorf("unknown command %q for %q%s", word, current->Path(),
                                      SuggestionsText(*current, word));
    }
  }
  return resolution;
}

}  // namespace vexmar::command
