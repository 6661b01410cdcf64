/*
 * Turns plain text into roff source. escape handles backslashes and control characters at the
 * start of a line, and for literal text it also handles hyphens. AppendParagraphs and
 * AppendLiteral split the text into lines with trailing blanks removed and wrap them in paragraphs
 * or indented no-fill blocks.
 */
#include "roff.hpp"

#include <vector>

namespace vexmar::manpage {
namespace {

enum class Hyphens { Kept, Escaped };

std::string escape(std::string_view text, Hyphens hyphens) {
  std::string out;
  out.reserve(text.size());
  bool line_start = true;
  for (char c : text) {
    // \& before a leading '.' or ''' stops roff from reading the line as a request: ".x" becomes
    // "\&.x".
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    line_start = c == '\n';
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && hyphens == Hyphens::Escaped) {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    lines.push_back(line);
    // A final newline ends the loop through the empty check, so "a\n" gives one line, not a
    // trailing empty one.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string Escape(std::string_view text) { return escape(text, Hyphens::Kept); }

std::string EscapeLiteral(std::string_view text) { return escape(text, Hyphens::Escaped); }

void AppendParagraphs(std::string& out, std::string_view text) {
  enum class Block { None, Prose, Literal };
  Block open = Block::None;
  auto close = [&] {
    if (open == Block::Literal) out += ".fi\n.RE\n";
    open = Block::None;
  };
  for (std::string_view line : splitLines(text)) {
    Block kind = line.empty() ? Block::None : line.front() == '\t' ? Block::Literal : Block::Prose;
    // A change of kind closes the open block. Only literal blocks need an explicit close; prose
    // simply ends at the next .PP.
    if (kind != open) close();
    if (kind == Block::None) continue;
    if (open == Block::None) out += kind == Block::Literal ? ".RS 4\n.nf\n" : ".PP\n";
    open = kind;
    // The leading tab that marks a literal line is dropped before escaping.
    out += kind == Block::Literal ? EscapeLiteral(line.substr(1)) : Escape(line);
    out += '\n';
  }
  close();
}

void AppendLiteral(std::string& out, std::string_view text) {
  out += ".RS 4\n.nf\n";
  for (std::string_view line : splitLines(text)) {
    // .sp keeps a blank line visible inside the no-fill block.
    out += line.empty() ? std::string(".sp") : EscapeLiteral(line);
    out += '\n';
  }
  out += ".fi\n.RE\n";
}

}  // namespace vexmar::manpage
