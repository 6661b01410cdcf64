#include "command/suggest.hpp"

#include "base/ascii.hpp"
#include "base/edit_distance.hpp"

namespace vexmar::command {
namespace {

constexpr std::size_t kMaxSuggestionDistance = 2;

}  // namespace

std::string SuggestionsText(const Command& cmd, std::string_view word) {
  std::string typed = base::AsciiLowered(word);
  std::string text;
  for (const Command& child : cmd.children) {
    if (!child.IsAvailable()) continue;
    std::string name = base::AsciiLowered(child.Name());
    if (base::EditDistance(typed, name) > kMaxSuggestionDistance && !name.starts_with(typed)) {
      continue;
    }
    if (text.empty()) text = "\n\nDid you mean this?\n";
    text += '\t';
    text += child.Name();
    text += '\n';
  }
  return text;
}

}  // namespace vexmar::command
