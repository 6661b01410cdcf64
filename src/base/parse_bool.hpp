#pragma once

#include <optional>
#include <string_view>

#include "base/result.hpp"

namespace vexmar::base {

// The flag `text` spells: true for "1", "t", "T", "TRUE", "true", "True"; false for "0", "f",
// "F", "FALSE", "false", "False"; nothing for any other text, the empty one included.
std::optional<bool> ParseBool(std::string_view text);

// The cause reported for a text ParseBool refuses, with `shown` quoted as the offending text:
// strconv.ParseBool: parsing "yes": invalid syntax.
Error ParseBoolError(std::string_view shown);

}  // namespace vexmar::base
