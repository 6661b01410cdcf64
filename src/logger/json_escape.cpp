#include "logger/json_escape.hpp"

#include <cstddef>

#include "base/utf8.hpp"

namespace vexmar::logger {

namespace {

// True for the ASCII bytes that go out unchanged.
bool isPlainAscii(unsigned char b) { return b >= 0x20 && b < 0x80 && b != '"' && b != '\\'; }

void appendControl(std::string& out, unsigned char b) {
  switch (b) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  const char escaped[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
  out.append(escaped, sizeof escaped);
}

}  // namespace

void AppendJsonEscaped(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Copy the longest run of plain ASCII in one go: the common case by far.
    std::size_t run = i;
    while (run < text.size() && isPlainAscii(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.data() + i, run - i);
    i = run;
    if (i == text.size()) break;
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      appendControl(out, b);
      ++i;
      continue;
    }
    char32_t rune = 0;
    const std::size_t len = base::DecodeUtf8(text.substr(i), rune);
    if (len == 0) {
      out += "\\ufffd";
      ++i;
    } else {
      out.append(text.data() + i, len);
      i += len;
    }
  }
}

}  // namespace vexmar::logger
