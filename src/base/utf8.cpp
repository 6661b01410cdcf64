#include "base/utf8.hpp"

#include <algorithm>
#include <iterator>

namespace vexmar::base {

namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

constexpr CodeRange kPrintable[] = {
#include "base/printable_ranges.inc"
};

}  // namespace

std::size_t DecodeUtf8(std::string_view s, char32_t& rune) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t len = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    rune = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, rune = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, rune = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, rune = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    rune = (rune << 6) | (b & 0x3F);
  }
  if (rune < min || rune > 0x10FFFF || (rune >= 0xD800 && rune <= 0xDFFF)) return 0;
  return len;
}

void AppendUtf8(std::string& out, char32_t rune) {
  if (rune < 0x80) {
    out += static_cast<char>(rune);
    return;
  }
  char bytes[4];
  std::size_t len = rune < 0x800 ? 2 : rune < 0x10000 ? 3 : 4;
  static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (std::size_t i = len - 1; i > 0; --i, rune >>= 6) {
    bytes[i] = static_cast<char>(0x80 | (rune & 0x3F));
  }
  bytes[0] = static_cast<char>(kLead[len] | rune);
  out.append(bytes, len);
}

bool IsPrintable(char32_t rune) {
  if (rune < 0x80) return rune >= 0x20 && rune < 0x7F;
  // The first range that ends at or after `rune`; printable when it also starts at or before.
  const CodeRange* end = std::end(kPrintable);
  const CodeRange* range = std::lower_bound(
      std::begin(kPrintable), end, rune,
      [](const CodeRange& r, char32_t code) { return r.last < code; });
  return range != end && range->first <= rune;
}

std::string ToValidUtf8(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t rune = 0;
    std::size_t len = DecodeUtf8(text.substr(i), rune);
    if (len == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace vexmar::base
