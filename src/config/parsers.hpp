#pragma once

#include <string_view>

#include "base/result.hpp"
#include "config/node.hpp"

namespace vexmar::config {

// Deepest nesting of lists and mappings any reader accepts; deeper input is refused, so no
// later walk over the tree can run out of stack.
inline constexpr int kMaxDepth = 1000;

// Each reader turns a whole file's text into a mapping (an empty text gives an empty one).
// Errors carry the parser's own message, e.g. "yaml: line 3: mapping values are not allowed
// in this context"; the loader adds its context.

// YAML: the first document; only true/false words are flags; "<<" merges; aliases are bounded.
base::Result<Node> ParseYaml(std::string_view text);
// JSON: one object.
base::Result<Node> ParseJson(std::string_view text);
// TOML: one document; dates and times become texts.
base::Result<Node> ParseToml(std::string_view text);
// dotenv: KEY=value lines; every value is a text.
base::Result<Node> ParseDotenv(std::string_view text);

// "a list", "a text", ...: how top-level errors name the kind they found.
std::string_view KindPhrase(Node::Kind kind);

}  // namespace vexmar::config
