#pragma once

#include <string>
#include <string_view>

namespace vexmar::manpage {

// `text` made safe for roff text lines: backslashes printed as such, and a line that starts
// with a control character ('.' or ''') kept as text.
std::string Escape(std::string_view text);

// Like Escape, and every hyphen written as \- so option names and commands copy cleanly.
std::string EscapeLiteral(std::string_view text);

// Appends `text` as man page paragraphs: blank lines separate paragraphs, and lines that
// start with a tab form an indented block printed as typed.
void AppendParagraphs(std::string& out, std::string_view text);

// Appends `text` as an indented block printed as typed, line by line.
void AppendLiteral(std::string& out, std::string_view text);

}  // namespace vexmar::manpage
