#include "command/suggest.hpp"

#include <algorithm>

#include "base/edit_distance.hpp"

namespace vexmar::command {
namespace {

constexpr std::size_t kMaxSuggestionDistance = 2;

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

}  // namespace

std::string SuggestionsText(const Command& cmd, std::string_view word) {
  std::string typed = lowered(word);
  std::string text;
  for (const Command& child : cmd.children) {
    if (!child.IsAvailable()) continue;
    std::string name = lowered(child.Name());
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
