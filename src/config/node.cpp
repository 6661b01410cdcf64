#include "config/node.hpp"

#include <algorithm>

#include "base/format.hpp"

namespace vexmar::config {

namespace {

void appendValue(std::string& out, const Node& node) {
  switch (node.kind()) {
    case Node::Kind::Null: out += "<nil>"; break;
    case Node::Kind::Bool: out += node.flag() ? "true" : "false"; break;
    case Node::Kind::Int: out += std::to_string(node.integer()); break;
    case Node::Kind::Real: out += base::FormatReal(node.real()); break;
    case Node::Kind::Text: out += node.text(); break;
    case Node::Kind::List: {
      out += '[';
      for (std::size_t i = 0; i < node.list().size(); ++i) {
        if (i > 0) out += ' ';
        appendValue(out, node.list()[i]);
      }
      out += ']';
      break;
    }
    case Node::Kind::Map: {
      // Sorted by key, so the text does not depend on the file's order.
      std::vector<const NodeMap::value_type*> entries;
      for (const auto& entry : node.map()) entries.push_back(&entry);
      std::sort(entries.begin(), entries.end(),
                [](const auto* a, const auto* b) { return a->first < b->first; });
      out += "map[";
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ' ';
        out += entries[i]->first;
        out += ':';
        appendValue(out, entries[i]->second);
      }
      out += ']';
      break;
    }
  }
}

}  // namespace

const Node* Node::Find(std::string_view key) const {
  for (const auto& [name, value] : map()) {
    if (name == key) return &value;
  }
  return nullptr;
}

Node* Node::Find(std::string_view key) {
  return const_cast<Node*>(static_cast<const Node*>(this)->Find(key));
}

std::string_view KindName(Node::Kind kind) {
  switch (kind) {
    case Node::Kind::Null: return "nil";
    case Node::Kind::Bool: return "bool";
    case Node::Kind::Int: return "int";
    case Node::Kind::Real: return "float64";
    case Node::Kind::Text: return "string";
    case Node::Kind::List: return "slice";
    case Node::Kind::Map: return "map";
  }
  return "unknown";
}

std::string ValueText(const Node& node) {
  std::string out;
  appendValue(out, node);
  return out;
}

}  // namespace vexmar::config
