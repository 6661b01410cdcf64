#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "config/node.hpp"

namespace vexmar::config {

// Deepest nesting of lists and mappings any reader accepts; deeper input is refused, so no
// later walk over the tree can run out of stack.
inline constexpr int kMaxDepth = 1000;

// Most memory the values of one configuration may take while a reader builds them: nodes,
// texts and keys, aliases counted at each use. Bounds a reader's memory whatever the input.
inline constexpr std::size_t kMaxTreeBytes = 32u << 20;

// Counts what a tree under construction costs against kMaxTreeBytes.
class TreeBudget {
 public:
  // Adds `bytes` to the total; false once the total is past kMaxTreeBytes.
  bool Take(std::size_t bytes) {
    used_ += bytes;
    return used_ <= kMaxTreeBytes;
  }
  // The cost of a scalar of `text_bytes` bytes, or of a list or mapping without its contents.
  static std::size_t ValueCost(std::size_t text_bytes) { return sizeof(Node) + text_bytes; }
  // The cost of a mapping key of `key_bytes` bytes: held in its entry and in the reader's index.
  static std::size_t KeyCost(std::size_t key_bytes) {
    return 2 * (sizeof(std::string) + key_bytes + sizeof(int));
  }

 private:
  std::size_t used_ = 0;
};

// The error of a tree past kMaxTreeBytes, in the words of the reader named `reader` ("yaml").
base::Error TreeTooLarge(std::string_view reader);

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
