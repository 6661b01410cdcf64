// JSON text to a Node tree through nlohmann's event interface, so depth stays bounded.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "base/format.hpp"
#include "config/parsers.hpp"

namespace vexmar::config {

namespace {

class JsonBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return put(Node()); }
  bool boolean(bool value) override { return put(Node(value)); }
  bool number_integer(number_integer_t value) override {
    return put(Node(static_cast<std::int64_t>(value)));
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (value <= static_cast<std::uint64_t>(INT64_MAX)) {
      return put(Node(static_cast<std::int64_t>(value)));
    }
    return put(Node(BigInt{std::to_string(value)}));
  }
  bool number_float(number_float_t value, const string_t& text) override {
    // An integer beyond 64 bits arrives here; its digits are kept exactly.
    if (text.find_first_of(".eE") == string_t::npos) return put(bigInteger(text));
    return put(Node(static_cast<double>(value)));
  }
  bool string(string_t& value) override {
    if (!take(TreeBudget::ValueCost(value.size()))) return false;
    return put(Node(std::move(value)));
  }
  bool binary(binary_t& /*value*/) override { return put(Node()); }
  bool start_object(std::size_t /*size*/) override { return open(Node(NodeMap{})); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t /*size*/) override { return open(Node(NodeList{})); }
  bool end_array() override { return close(); }
  bool key(string_t& value) override {
    if (!take(TreeBudget::KeyCost(value.size()))) return false;
    keys_.back() = std::move(value);
    return true;
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& ex) override {
    error_ = ex.what();
    // Drop the library's "[json.exception.parse_error.101] " tag; the rest says what is wrong.
    if (auto end = error_.find("] ");
        error_.starts_with("[json.exception.") && end != std::string::npos) {
      error_.erase(0, end + 2);
    }
    return false;
  }

  Node& root() { return root_; }
  const std::string& error() const { return error_; }
  // True when the input stopped for passing kMaxTreeBytes.
  bool too_large() const { return too_large_; }

 private:
  // A JSON integer literal ("-" and digits) as a BigInt without leading zeros.
  static Node bigInteger(std::string_view text) {
    std::string decimal;
    if (text.starts_with('-')) {
      decimal += '-';
      text.remove_prefix(1);
    }
    decimal.append(text.substr(std::min(text.find_first_not_of('0'), text.size())));
    return Node(BigInt{std::move(decimal)});
  }
  bool take(std::size_t bytes) {
    if (budget_.Take(bytes)) return true;
    too_large_ = true;
    return false;
  }
  bool open(Node node) {
    if (!take(TreeBudget::ValueCost(0))) return false;
    if (stack_.size() >= static_cast<std::size_t>(kMaxDepth)) {
      error_ = base::Sprintf("nesting deeper than %d levels", kMaxDepth);
      return false;
    }
    stack_.push_back(std::move(node));
    keys_.emplace_back();
    indexes_.emplace_back();
    return true;
  }
  bool close() {
    Node node = std::move(stack_.back());
    stack_.pop_back();
    keys_.pop_back();
    indexes_.pop_back();
    return put(std::move(node));
  }
  bool put(Node value) {
    if (value.kind() != Node::Kind::Text && value.kind() != Node::Kind::List &&
        value.kind() != Node::Kind::Map && !take(TreeBudget::ValueCost(0))) {
      return false;
    }
    if (stack_.empty()) {
      root_ = std::move(value);
      return true;
    }
    Node& parent = stack_.back();
    if (parent.kind() == Node::Kind::List) {
      parent.list().push_back(std::move(value));
      return true;
    }
    // A repeated key keeps its last value, in the place of its first.
    indexes_.back().Put(parent.map(), std::move(keys_.back()), std::move(value));
    return true;
  }

  std::vector<Node> stack_;
  std::vector<std::string> keys_;
  // One per open object or array; an array's stays unused.
  std::vector<KeyIndex> indexes_;
  Node root_;
  std::string error_;
  TreeBudget budget_;
  bool too_large_ = false;
};

}  // namespace

base::Result<Node> ParseJson(std::string_view text) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Node(NodeMap{});
  JsonBuilder builder;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text, &builder);
  } catch (const std::exception& ex) {
    return base::Error(base::Sprintf("json: %s", ex.what()));
  }
  if (builder.too_large()) return TreeTooLarge("json");
  if (!ok) return base::Error(base::Sprintf("json: %s", builder.error()));
  Node& root = builder.root();
  if (!root.IsMap()) {
    return base::Error(
        base::Sprintf("json: the top level must be an object, not %s", KindPhrase(root.kind())));
  }
  return std::move(root);
}

}  // namespace vexmar::config
