// A small dotenv reader: KEY=value lines, "#" comments, an optional "export " prefix and
// single or double quotes around a value. Every value is a text.
#include <string>

#include "base/format.hpp"
#include "config/parsers.hpp"

namespace vexmar::config {

namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view trim(std::string_view text) {
  std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(kBlanks);
  return text.substr(start, end - start + 1);
}

// Only a blank or a comment may follow a closing quote.
bool onlyCommentAfter(std::string_view rest) {
  rest = trim(rest);
  return rest.empty() || rest[0] == '#';
}

base::Result<std::string> doubleQuoted(std::string_view raw) {
  std::string value;
  for (std::size_t i = 1; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '"') {
      if (!onlyCommentAfter(raw.substr(i + 1))) break;
      return value;
    }
    if (c == '\\' && i + 1 < raw.size()) {
      char next = raw[++i];
      value += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
      continue;
    }
    value += c;
  }
  return base::Error("unterminated or malformed double-quoted value");
}

base::Result<std::string> parseValue(std::string_view raw) {
  raw = trim(raw);
  if (!raw.empty() && raw[0] == '"') return doubleQuoted(raw);
  if (!raw.empty() && raw[0] == '\'') {
    std::size_t end = raw.find('\'', 1);
    if (end == std::string_view::npos || !onlyCommentAfter(raw.substr(end + 1))) {
      return base::Error("unterminated or malformed single-quoted value");
    }
    return std::string(raw.substr(1, end - 1));
  }
  // A "#" after a blank starts a comment.
  for (std::size_t i = 1; i < raw.size(); ++i) {
    if (raw[i] == '#' && (raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
      raw = trim(raw.substr(0, i));
      break;
    }
  }
  if (!raw.empty() && raw[0] == '#') return std::string();
  return std::string(raw);
}

bool validKey(std::string_view key) {
  if (key.empty()) return false;
  return key.find_first_of(" \t\"'=#") == std::string_view::npos;
}

}  // namespace

base::Result<Node> ParseDotenv(std::string_view text) {
  NodeMap map;
  KeyIndex index;
  TreeBudget budget;
  int line = 0;
  while (!text.empty()) {
    ++line;
    std::size_t end = text.find('\n');
    std::string_view raw = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (raw.empty() || raw[0] == '#') continue;
    if (raw.starts_with("export ")) raw = trim(raw.substr(7));
    std::size_t eq = raw.find('=');
    std::string_view key = trim(raw.substr(0, eq));
    if (eq == std::string_view::npos || !validKey(key)) {
      return base::Error(base::Sprintf("dotenv: line %d: expected KEY=value", line));
    }
    auto value = parseValue(raw.substr(eq + 1));
    if (!value) {
      return base::Error(base::Sprintf("dotenv: line %d: %s", line, value.error().message()));
    }
    if (!budget.Take(TreeBudget::KeyCost(key.size()) + TreeBudget::ValueCost(value->size()))) {
      return TreeTooLarge("dotenv");
    }
    // A repeated key keeps its last value, in the place of its first.
    index.Put(map, std::string(key), Node(std::move(*value)));
  }
  return Node(std::move(map));
}

}  // namespace vexmar::config
