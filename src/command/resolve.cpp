#include "command/resolve.hpp"

#include "base/format.hpp"
#include "command/suggest.hpp"

namespace vexmar::command {
namespace {

// A dashed word without "=" that would take the next word as its value: `--name` or `-x` for
// anything but a known switch. Unknown flags are assumed to take one.
bool takesNextWord(const Command& cmd, std::string_view word) {
  if (word.find('=') != std::string_view::npos) return false;
  const Flag* flag = nullptr;
  if (word.starts_with("--")) {
    flag = cmd.LookupFlag(word.substr(2));
  } else if (word.size() == 2) {
    for (const Command* node = &cmd; node != nullptr && flag == nullptr; node = node->parent) {
      for (const Flag& candidate : node->flags) {
        if (candidate.shorthand == word[1] && (node == &cmd || candidate.persistent)) {
          flag = &candidate;
          break;
        }
      }
    }
  } else {
    return false;
  }
  return flag == nullptr || flag->kind != FlagKind::Switch;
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

Resolution Resolve(Command& root, Words words) {
  Command* current = &root;
  for (;;) {
    std::size_t index = FirstCommandWord(*current, words);
    if (index == words.size()) break;
    Command* child = current->FindChild(words[index]);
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
