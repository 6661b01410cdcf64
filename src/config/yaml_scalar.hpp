#pragma once

#include <string_view>

#include "config/node.hpp"

namespace vexmar::config {

// The value an unquoted YAML scalar stands for: null ("", "~", null, Null, NULL), a flag
// (true or false in three spellings each), a number, or else the text itself.
Node ResolvePlain(std::string_view text);

// True when `text`, written plain, would be read as something else than that text: by our
// reader, or by readers of the older YAML rules (yes/no/on/off words, dates, "<<", "=").
bool PlainReadsAsOther(std::string_view text);

}  // namespace vexmar::config
