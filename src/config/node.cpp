/*
 * Holds the lookup, key-placement and text-rendering helpers for the Node tree that the readers
 * build. KeyIndex::place finds a key's slot among a mapping's first entries: below kHashedKeys
 * entries it scans them, otherwise it builds a hash index once from the entries already there and
 * then consults it. Put and MergeRepeatedKeys both go through place, so a repeated key keeps its
 * first position and its last value. ValueText renders a node recursively through appendValue,
 * which stops adding once the output passes its byte bound, then trims the result and marks the
 * cut.
 */
#include "config/node.hpp"

#include <algorithm>

#include "base/format.hpp"
#include "config/parsers.hpp"

namespace vexmar::config {

namespace {

// Appends `text`, or as much as fits in `max` bytes and one byte more to mark the cut.
void appendCut(std::string& out, std::string_view text, std::size_t max) {
  // Once `out` is already past `max` nothing is added, which also keeps `max - out.size()` from
  // wrapping. Example: `out` of 8 bytes, `max` 10, text "abcdef": room is 2, so "abc" is appended
  // and `out` reaches 11, one past `max`, which ValueText then sees as a cut.
  if (out.size() > max) return;
  std::size_t room = max - out.size();
  out.append(text.substr(0, text.size() > room ? room + 1 : text.size()));
}

// Appends the text form of `node` to `out`, stopping once `out` holds more than `max` bytes.
void appendValue(std::string& out, const Node& node, std::size_t max) {
  if (out.size() > max) return;
  switch (node.kind()) {
    case Node::Kind::Null: out += "<nil>"; break;
    case Node::Kind::Bool: out += node.flag() ? "true" : "false"; break;
    case Node::Kind::Int: out += std::to_string(node.integer()); break;
    case Node::Kind::Real: out += base::FormatReal(node.real()); break;
    case Node::Kind::Text: appendCut(out, node.text(), max); break;
    case Node::Kind::BigInt: appendCut(out, node.decimal(), max); break;
    case Node::Kind::List: {
      out += '[';
      // The loop stops as soon as the output passes `max`, so a huge list is not walked in full;
      // the closing bracket is still added, but ValueText trims it away.
      for (std::size_t i = 0; i < node.list().size() && out.size() <= max; ++i) {
        if (i > 0) out += ' ';
        appendValue(out, node.list()[i], max);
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
      for (std::size_t i = 0; i < entries.size() && out.size() <= max; ++i) {
        if (i > 0) out += ' ';
        appendCut(out, entries[i]->first, max);
        out += ':';
        appendValue(out, entries[i]->second, max);
      }
      out += ']';
      break;
    }
  }
}

}  // namespace

// A scan in document order; if keys repeat, the first match is returned.
const Node* Node::Find(std::string_view key) const {
  for (const auto& [name, value] : map()) {
    if (name == key) return &value;
  }
  return nullptr;
}

Node* Node::Find(std::string_view key) {
  // Reuses the const lookup; casting the const away is valid because this object is itself
  // non-const.
  return const_cast<Node*>(static_cast<const Node*>(this)->Find(key));
}

void KeyIndex::Put(NodeMap& map, std::string key, Node value) {
  // With `size` equal to the whole mapping, a new key gets index `map.size()` and must be appended
  // exactly there, so the hash index stays in step with the entries.
  std::size_t at = place(map, map.size(), key);
  if (at < map.size()) {
    map[at].second = std::move(value);
  } else {
    map.emplace_back(std::move(key), std::move(value));
  }
}

std::size_t KeyIndex::place(const NodeMap& map, std::size_t size, const std::string& key) {
  // Below the threshold `positions_` stays empty, so the first call at or above it builds the
  // index from scratch out of the entries already present.
  if (size < kHashedKeys) {
    for (std::size_t i = 0; i < size; ++i) {
      if (map[i].first == key) return i;
    }
    return size;
  }
  if (positions_.empty()) {
    for (std::size_t i = 0; i < size; ++i) positions_.emplace(map[i].first, i);
  }
  // `emplace` both looks the key up and, when it is new, records it at `size`; a key that is
  // already present keeps its earlier position.
  return positions_.emplace(key, size).first->second;
}

void MergeRepeatedKeys(NodeMap& map) {
  // Entries before `kept` are the compacted, distinct keys, which are exactly the first `size`
  // entries that `place` expects.
  KeyIndex index;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < map.size(); ++i) {
    std::size_t at = index.place(map, kept, map[i].first);
    // Example: keys a, b, a give `kept` 2; the third entry's value overwrites map[0], and the
    // resize leaves a, b.
    if (at < kept) {
      map[at].second = std::move(map[i].second);
      continue;
    }
    if (kept != i) map[kept] = std::move(map[i]);
    ++kept;
  }
  map.resize(kept);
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
    // BigInt shares the name "int" with Int, so decode messages do not tell the two apart.
    case Node::Kind::BigInt: return "int";
  }
  return "unknown";
}

std::string ValueText(const Node& node, std::size_t max_bytes) {
  std::string out;
  appendValue(out, node, max_bytes);
  // Example: `max_bytes` 5 and a list holding "abcdef" build "[abcdef]" cut to "[abcde]" (7
  // bytes), which is trimmed to "[abcd" and ends as "[abcd...".
  if (out.size() > max_bytes) {
    out.resize(max_bytes);
    out += "...";
  }
  return out;
}

base::Error TreeTooLarge(std::string_view reader) {
  // Shifting by 20 turns bytes into MiB; with kMaxTreeBytes of 32 << 20 the message says 32.
  return base::Error(base::Sprintf("%s: document too large: its values take more than %d MiB",
                                   reader, kMaxTreeBytes >> 20));
}

}  // namespace vexmar::config
