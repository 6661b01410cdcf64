#include "cli/terminal_text.hpp"

#include "base/utf8.hpp"

namespace vexmar::cli {
namespace {

void appendOctal(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + ((byte >> 6) & 7));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

// The short escape of a common control byte, or 0.
char shortEscape(unsigned char byte) {
  switch (byte) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '\v': return 'v';
    case '\\': return '\\';
    default: return 0;
  }
}

}  // namespace

void AppendTerminalSafe(std::string& out, std::string_view name) {
  while (!name.empty()) {
    auto byte = static_cast<unsigned char>(name.front());
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      out += name.front();
      name.remove_prefix(1);
      continue;
    }
    if (char escape = shortEscape(byte); escape != 0) {
      out += '\\';
      out += escape;
      name.remove_prefix(1);
      continue;
    }
    char32_t rune = 0;
    std::size_t length = byte >= 0x80 ? base::DecodeUtf8(name, rune) : 0;
    if (length == 0 || (rune >= 0x80 && rune <= 0x9f)) {
      // One byte at a time: a C1 control's bytes, or a byte that starts no valid sequence.
      std::size_t count = length == 0 ? 1 : length;
      for (std::size_t i = 0; i < count; ++i) appendOctal(out, static_cast<unsigned char>(name[i]));
      name.remove_prefix(count);
      continue;
    }
    out.append(name.substr(0, length));
    name.remove_prefix(length);
  }
}

}  // namespace vexmar::cli
