#include "base/parse_bool.hpp"

#include <array>

#include "base/format.hpp"

namespace vexmar::base {

std::optional<bool> ParseBool(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kTrue{"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalse{"0", "f", "F", "FALSE", "false", "False"};
  for (std::string_view word : kTrue) {
    if (text == word) return true;
  }
  for (std::string_view word : kFalse) {
    if (text == word) return false;
  }
  return std::nullopt;
}

Error ParseBoolError(std::string_view shown) {
  return Error(Sprintf("strconv.ParseBool: parsing %q: invalid syntax", shown));
}

}  // namespace vexmar::base
