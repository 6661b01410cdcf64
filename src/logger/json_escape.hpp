#pragma once

#include <string>
#include <string_view>

namespace vexmar::logger {

// Appends `text` as the inside of a JSON string, byte by byte: quote, backslash, line feed,
// carriage return and tab get short escapes, other control bytes \u00xx, a byte that does
// not start valid UTF-8 becomes \ufffd; everything else, valid multi-byte UTF-8 included,
// is copied as it is.
void AppendJsonEscaped(std::string& out, std::string_view text);

}  // namespace vexmar::logger
