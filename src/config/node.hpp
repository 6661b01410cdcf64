#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace vexmar::config {

class Node;
// No bound for ValueText.
inline constexpr std::size_t kNoTextLimit = static_cast<std::size_t>(-1);
// A mapping keeps its entries in document order.
using NodeMap = std::vector<std::pair<std::string, Node>>;
using NodeList = std::vector<Node>;

// An integer outside the range of std::int64_t, kept exactly as its decimal text ("-" and
// digits without leading zeros), so a text field receives it unchanged.
struct BigInt {
  std::string decimal;
  bool operator==(const BigInt&) const = default;
};

// One value of a parsed configuration: null, flag, integer, real, text, list, mapping, or an
// integer too large for std::int64_t.
class Node {
 public:
  enum class Kind { Null, Bool, Int, Real, Text, List, Map, BigInt };

  Node() = default;
  explicit Node(bool flag) : value_(flag) {}
  explicit Node(std::int64_t integer) : value_(integer) {}
  explicit Node(double real) : value_(real) {}
  explicit Node(std::string text) : value_(std::move(text)) {}
  explicit Node(NodeList list) : value_(std::move(list)) {}
  explicit Node(NodeMap map) : value_(std::move(map)) {}
  explicit Node(BigInt big) : value_(std::move(big)) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool IsNull() const { return kind() == Kind::Null; }
  bool IsMap() const { return kind() == Kind::Map; }

  bool flag() const { return std::get<bool>(value_); }
  std::int64_t integer() const { return std::get<std::int64_t>(value_); }
  double real() const { return std::get<double>(value_); }
  const std::string& text() const { return std::get<std::string>(value_); }
  std::string& text() { return std::get<std::string>(value_); }
  const NodeList& list() const { return std::get<NodeList>(value_); }
  NodeList& list() { return std::get<NodeList>(value_); }
  const NodeMap& map() const { return std::get<NodeMap>(value_); }
  NodeMap& map() { return std::get<NodeMap>(value_); }
  // The decimal text of a BigInt.
  const std::string& decimal() const { return std::get<BigInt>(value_).decimal; }

  // The entry under `key`, compared exactly, or null when there is none.
  const Node* Find(std::string_view key) const;
  Node* Find(std::string_view key);

  bool operator==(const Node&) const = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, NodeList, NodeMap, BigInt>
      value_;
};

// Key positions of one mapping under construction, so that a repeated key keeps its last value
// in the place of its first. Small mappings are searched in order; from kHashedKeys entries up
// a hash index holding a copy of each key finds it without a scan.
class KeyIndex {
 public:
  // Mappings of this many entries or more are searched through the hash index.
  static constexpr std::size_t kHashedKeys = 16;

  // Puts `value` under `key` in `map`: a new key is appended, a repeated one takes `value` in
  // its first place. `map` must have been filled only through this index.
  void Put(NodeMap& map, std::string key, Node value);

 private:
  friend void MergeRepeatedKeys(NodeMap& map);
  // The place of `key` among the first `size` entries of `map`, or `size` for a new key, which
  // the caller must then put at `size`.
  std::size_t place(const NodeMap& map, std::size_t size, const std::string& key);

  std::unordered_map<std::string, std::size_t> positions_;
};

// Drops the entries of `map` whose key repeats an earlier one, moving each later value into the
// first one's place, as KeyIndex::Put would have built it.
void MergeRepeatedKeys(NodeMap& map);

// The short name of a kind as decode messages print it: string, bool, int, float64, slice, map.
std::string_view KindName(Node::Kind kind);
// The default text form of a value: texts as they are, lists "[a b]", mappings "map[k:v]";
// cut at `max_bytes` and then ended with "...", so a huge value makes no huge message.
std::string ValueText(const Node& node, std::size_t max_bytes = kNoTextLimit);

}  // namespace vexmar::config
