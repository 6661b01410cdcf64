#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexmar::base {

// Decodes the UTF-8 sequence at the start of `s` (not empty) into `rune` and returns its length,
// or 0 when it is not valid UTF-8 (bad lead byte, truncated, overlong, surrogate, > U+10FFFF).
std::size_t DecodeUtf8(std::string_view s, char32_t& rune);

// Appends the UTF-8 encoding of `rune` (a valid code point, not a surrogate).
void AppendUtf8(std::string& out, char32_t rune);

// True for letters, marks, numbers, punctuation, symbols and the space: what a quoted text shows
// as it is. Controls, format characters such as U+200B, other separators, private use and
// unassigned code points are not printable.
bool IsPrintable(char32_t rune);

// `text` with every byte that begins no valid UTF-8 sequence replaced by U+FFFD, so the result
// is valid UTF-8 and every YAML or JSON writer can carry it unchanged.
std::string ToValidUtf8(std::string_view text);

}  // namespace vexmar::base
