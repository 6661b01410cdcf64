// TOML text to a Node tree through toml++, whose exceptions stay inside this file.
#include <toml++/toml.h>

#include <sstream>
#include <string>

#include "base/format.hpp"
#include "config/parsers.hpp"

namespace vexmar::config {

namespace {

// Renders a toml++ value through its stream operator, so dates and times reach the tree as texts
// in the printed form that toml++ gives them.
template <typename T>
std::string printed(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Recursive; tables keep toml++'s iteration order. No BigInt is ever made here, and any node type
// not listed becomes a null node.
Node convert(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table: {
      NodeMap map;
      for (auto&& [key, value] : *node.as_table()) {
        map.emplace_back(std::string(key.str()), convert(value));
      }
      return Node(std::move(map));
    }
    case toml::node_type::array: {
      NodeList list;
      for (const toml::node& item : *node.as_array()) list.push_back(convert(item));
      return Node(std::move(list));
    }
    case toml::node_type::string: return Node(std::string(node.as_string()->get()));
    case toml::node_type::integer: return Node(static_cast<std::int64_t>(node.as_integer()->get()));
    case toml::node_type::floating_point: return Node(node.as_floating_point()->get());
    case toml::node_type::boolean: return Node(node.as_boolean()->get());
    case toml::node_type::date: return Node(printed(*node.as_date()));
    case toml::node_type::time: return Node(printed(*node.as_time()));
    case toml::node_type::date_time: return Node(printed(*node.as_date_time()));
    default: return Node();
  }
}

// toml++ bounds nesting itself, but dotted keys and table headers can still nest deeply.
int depthOf(const toml::node& node, int limit) {
  // `limit` counts the levels still allowed. Once it reaches 0 the walk stops descending, so a
  // tree deeper than the bound still gives a value above kMaxDepth without being walked in full.
  if (limit <= 0) return 1;
  // A scalar counts 0 and each table or array adds 1. Example: "a.b.c = 1" is root, a and b
  // tables, which gives 3.
  int deepest = 0;
  if (const toml::table* table = node.as_table()) {
    for (auto&& [key, value] : *table) deepest = std::max(deepest, depthOf(value, limit - 1));
  } else if (const toml::array* array = node.as_array()) {
    for (const toml::node& item : *array) deepest = std::max(deepest, depthOf(item, limit - 1));
  } else {
    return 0;
  }
  return deepest + 1;
}

}  // namespace

base::Result<Node> ParseToml(std::string_view text) {
  try {
    // Errors reach this function only as exceptions; both handlers below turn them into results,
    // so none escapes this file.
    toml::table table = toml::parse(text);
    // The walk starts with one level more than allowed, so a tree exactly kMaxDepth deep passes
    // and any deeper one is refused.
    if (depthOf(table, kMaxDepth + 1) > kMaxDepth) {
      return base::Error(base::Sprintf("toml: nesting deeper than %d levels", kMaxDepth));
    }
    return convert(table);
  } catch (const toml::parse_error& ex) {
    // The line comes from the start of the source region that toml++ attaches to the error.
    return base::Error(base::Sprintf("toml: line %d: %s", static_cast<int>(ex.source().begin.line),
                                     ex.description()));
  } catch (const std::exception& ex) {
    // Any other standard exception, such as an allocation failure, keeps only its message.
    return base::Error(base::Sprintf("toml: %s", ex.what()));
  }
}

}  // namespace vexmar::config
