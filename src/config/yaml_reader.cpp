// YAML text to a Node tree, built from libyaml's event stream.
#include <yaml.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/format.hpp"
#include "base/scope_exit.hpp"
#include "config/parsers.hpp"
#include "config/yaml_scalar.hpp"

namespace vexmar::config {

namespace {

// A plain scalar carrying this tag or the bare "!" tag stays a text instead of going through
// ResolvePlain.
constexpr char kStrTag[] = "tag:yaml.org,2002:str";
// Mappings larger than this get a hash index for the duplicate-key check.
constexpr std::size_t kLinearKeyScan = 16;
// Nodes that aliases may copy in all: this many, plus so many per node the text itself holds.
constexpr std::size_t kAliasBudget = 10000;
// Example: with 1000 nodes parsed, aliases may copy 10000 + 4 × 1000 = 14000 nodes in total.
constexpr std::size_t kAliasBudgetPerNode = 4;

// What an anchor saved: a full copy of its value. Each alias delivers that copy, adds `size` to
// `expanded_` and charges `bytes` to the budget again.
struct Anchored {
  Node node;
  std::size_t size;   // nodes in the tree, counted for the alias budget
  std::size_t bytes;  // its cost in the tree budget, paid again by every alias
};

// A list or mapping under construction.
struct Frame {
  Node node;
  std::string anchor;
  // Nodes in this collection including itself; each child adds its own size through deliver.
  std::size_t size = 1;
  // Starts at the sizeof(Node) that open charges, and grows with every key and child, so an
  // anchored collection knows its whole cost.
  std::size_t bytes = sizeof(Node);
  int line = 0;
  // Mapping state: the key waiting for its value and where each key was defined.
  bool has_key = false;
  bool key_is_merge = false;
  std::string key;
  int key_line = 0;
  // key_lines[i] is the line of the i-th entry's key, kept in step by addEntry; merged entries are
  // added only at close, after which no key arrives.
  std::vector<int> key_lines;
  // Filled only once the mapping holds kLinearKeyScan entries.
  std::unordered_map<std::string, int> key_index;
  // Values of "<<" keys, held back until close applies them.
  std::vector<Node> merges;
};

// Builds one tree from the event stream. open pushes a Frame; scalars, aliases and frames closed
// by close all pass through deliver, which adds them to the top frame or makes them the root.
// Every node passes the tree budget, and aliases also pass the alias budget.
class TreeBuilder {
 public:
  explicit TreeBuilder(std::string_view text) : text_(text) {}
  base::Result<Node> Run();

 private:
  base::Result<void> onEvent(const yaml_event_t& event);
  base::Result<void> onScalar(const yaml_event_t& event, int line);
  base::Result<void> onAlias(const yaml_event_t& event, int line);
  base::Result<void> open(Node node, const yaml_char_t* anchor, int line);
  base::Result<void> close();
  base::Result<void> deliver(Node value, std::size_t size, std::size_t bytes, int line);
  base::Result<void> take(std::size_t bytes);
  base::Result<void> addEntry(Frame& frame, Node value, int line);
  void applyMerges(Frame& frame);
  base::Error parserError(const yaml_parser_t& parser) const;
  base::Error errorAt(int line, std::string_view problem) const;

  std::string_view text_;
  std::vector<Frame> stack_;
  std::unordered_map<std::string, Anchored> anchors_;
  // Nodes that occur in the text itself (keys, scalars, collections); the alias allowance grows
  // with it.
  std::size_t parsed_ = 0;
  std::size_t expanded_ = 0;
  TreeBudget budget_;
  bool has_root_ = false;
  // Set at the first document end or at stream end; it ends Run's loop.
  bool done_ = false;
  Node root_;
  int root_line_ = 1;
};

// libyaml marks count lines from 0.
int lineOf(const yaml_mark_t& mark) { return static_cast<int>(mark.line) + 1; }

std::string_view view(const yaml_char_t* text, std::size_t length) {
  return {reinterpret_cast<const char*>(text), length};
}

base::Result<Node> TreeBuilder::Run() {
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) return base::Error("yaml: out of memory");
  base::ScopeExit parserGuard([&] { yaml_parser_delete(&parser); });
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text_.data()),
                               text_.size());
  while (!done_) {
    yaml_event_t event;
    // The event guard is created only after the event has been filled; each event is freed after
    // onEvent, including when it fails.
    if (!yaml_parser_parse(&parser, &event)) return parserError(parser);
    base::ScopeExit eventGuard([&] { yaml_event_delete(&event); });
    if (auto ok = onEvent(event); !ok) return ok.error();
  }
  // An empty text or a document holding only null gives the empty mapping that every reader
  // returns for it.
  if (!has_root_ || root_.IsNull()) return Node(NodeMap{});
  if (!root_.IsMap()) {
    return errorAt(root_line_, base::Sprintf("the top level must be a mapping, not %s",
                                             KindPhrase(root_.kind())));
  }
  return std::move(root_);
}

base::Result<void> TreeBuilder::onEvent(const yaml_event_t& event) {
  const int line = lineOf(event.start_mark);
  switch (event.type) {
    case YAML_SCALAR_EVENT: return onScalar(event, line);
    case YAML_ALIAS_EVENT: return onAlias(event, line);
    case YAML_SEQUENCE_START_EVENT:
      return open(Node(NodeList{}), event.data.sequence_start.anchor, line);
    case YAML_MAPPING_START_EVENT:
      return open(Node(NodeMap{}), event.data.mapping_start.anchor, line);
    case YAML_SEQUENCE_END_EVENT:
    case YAML_MAPPING_END_EVENT: return close();
    // Only the first document counts; later ones are not read.
    case YAML_DOCUMENT_END_EVENT:
    // Run then asks for no further events, so text after the first document is never parsed and
    // its errors are never reported.
    case YAML_STREAM_END_EVENT: done_ = true; return {};
    default: return {};
  }
}

base::Result<void> TreeBuilder::onScalar(const yaml_event_t& event, int line) {
  const auto& scalar = event.data.scalar;
  std::string_view text = view(scalar.value, scalar.length);
  const bool plain = scalar.style == YAML_PLAIN_SCALAR_STYLE;
  // A key keeps its written text; a plain "<<" key merges mappings into this one.
  if (!stack_.empty() && stack_.back().node.IsMap() && !stack_.back().has_key) {
    Frame& frame = stack_.back();
    frame.key.assign(text);
    // Only a plain "<<" merges; a quoted "<<" is an ordinary key.
    frame.key_is_merge = plain && text == "<<";
    frame.key_line = line;
    frame.has_key = true;
    ++parsed_;
    if (scalar.anchor != nullptr) {
      if (auto ok = take(TreeBudget::ValueCost(text.size())); !ok) return ok;
      // Redefining an anchor replaces it for aliases that come later.
      anchors_[reinterpret_cast<const char*>(scalar.anchor)] = {Node(std::string(text)), 1,
                                                                TreeBudget::ValueCost(text.size())};
    }
    // Recorded in the frame as well, so an anchored enclosing mapping pays for its keys again at
    // each alias.
    frame.bytes += TreeBudget::KeyCost(text.size());
    return take(TreeBudget::KeyCost(text.size()));
  }
  const char* tag = reinterpret_cast<const char*>(scalar.tag);
  // A quoted or block scalar is always a text; a plain one is a text only with the str tag or "!".
  // Example: plain true becomes a flag, while 'true' stays a text.
  const bool asText = !plain || (tag != nullptr && (std::string_view(tag) == kStrTag ||
                                                    std::string_view(tag) == "!"));
  const std::size_t bytes = TreeBudget::ValueCost(text.size());
  if (auto ok = take(bytes); !ok) return ok;
  Node value = asText ? Node(std::string(text)) : ResolvePlain(text);
  if (scalar.anchor != nullptr) {
    // The saved copy is charged a second time, on top of the delivered value.
    if (auto ok = take(bytes); !ok) return ok;
    anchors_[reinterpret_cast<const char*>(scalar.anchor)] = {value, 1, bytes};
  }
  ++parsed_;
  return deliver(std::move(value), 1, bytes, line);
}

base::Result<void> TreeBuilder::onAlias(const yaml_event_t& event, int line) {
  const char* name = reinterpret_cast<const char*>(event.data.alias.anchor);
  auto found = anchors_.find(name);
  if (found == anchors_.end()) {
    // Anchors are recorded only after their node is read, so an alias that refers to a later
    // anchor fails here.
    return errorAt(line, base::Sprintf("unknown anchor '%s' referenced", name));
  }
  // Each alias copies its tree; a budget tied to the input's own size stops alias bombs.
  expanded_ += found->second.size;
  // Checked before anything is copied, and against the running total of all aliases so far.
  if (expanded_ > kAliasBudget + kAliasBudgetPerNode * parsed_) {
    return base::Error("yaml: document contains excessive aliasing");
  }
  // An alias used as a key must be a scalar, and the key becomes its text form: an anchored 42
  // gives the key "42" and a null gives "<nil>".
  if (!stack_.empty() && stack_.back().node.IsMap() && !stack_.back().has_key) {
    if (found->second.node.kind() == Node::Kind::List ||
        found->second.node.kind() == Node::Kind::Map) {
      return errorAt(line, "a mapping key must be a scalar");
    }
    if (auto ok = take(TreeBudget::KeyCost(found->second.bytes)); !ok) return ok;
    Frame& frame = stack_.back();
    frame.bytes += TreeBudget::KeyCost(found->second.bytes);
    frame.key = ValueText(found->second.node);
    // An alias key never merges, even if its text is "<<".
    frame.key_is_merge = false;
    frame.key_line = line;
    frame.has_key = true;
    return {};
  }
  // Checked before the copy is made: the budget also bounds what aliases expand to.
  if (auto ok = take(found->second.bytes); !ok) return ok;
  // The alias's full size joins the parent's size, so aliasing a mapping that itself holds aliases
  // counts every copied node.
  return deliver(found->second.node, found->second.size, found->second.bytes, line);
}

base::Result<void> TreeBuilder::open(Node node, const yaml_char_t* anchor, int line) {
  // A collection cannot be a mapping key.
  if (!stack_.empty() && stack_.back().node.IsMap() && !stack_.back().has_key) {
    return errorAt(line, "a mapping key must be a scalar");
  }
  // The stack holds one frame per open collection; with 1000 open, the next one is refused.
  if (stack_.size() >= static_cast<std::size_t>(kMaxDepth)) {
    return errorAt(line, base::Sprintf("nesting deeper than %d levels", kMaxDepth));
  }
  if (auto ok = take(sizeof(Node)); !ok) return ok;
  ++parsed_;
  Frame& frame = stack_.emplace_back();
  frame.node = std::move(node);
  frame.line = line;
  if (anchor != nullptr) frame.anchor = reinterpret_cast<const char*>(anchor);
  return {};
}

base::Result<void> TreeBuilder::close() {
  // The frame is moved off the stack first, so deliver adds it to its parent, or makes it the
  // root.
  Frame frame = std::move(stack_.back());
  stack_.pop_back();
  // Merges are applied before the anchor is saved, so aliases copy the merged mapping.
  if (frame.node.IsMap()) applyMerges(frame);
  if (!frame.anchor.empty()) {
    if (auto ok = take(frame.bytes); !ok) return ok;
    anchors_[frame.anchor] = {frame.node, frame.size, frame.bytes};
  }
  return deliver(std::move(frame.node), frame.size, frame.bytes, frame.line);
}

base::Result<void> TreeBuilder::take(std::size_t bytes) {
  if (!budget_.Take(bytes)) return TreeTooLarge("yaml");
  return {};
}

base::Result<void> TreeBuilder::deliver(Node value, std::size_t size, std::size_t bytes,
                                        int line) {
  if (stack_.empty()) {
    root_ = std::move(value);
    root_line_ = line;
    has_root_ = true;
    return {};
  }
  Frame& frame = stack_.back();
  // The parent takes on the child's size and cost for its own alias accounting.
  frame.size += size;
  frame.bytes += bytes;
  if (frame.node.kind() == Node::Kind::List) {
    frame.node.list().push_back(std::move(value));
    return {};
  }
  return addEntry(frame, std::move(value), line);
}

base::Result<void> TreeBuilder::addEntry(Frame& frame, Node value, int line) {
  // Reset first, so the next scalar becomes a key even after a merge entry.
  frame.has_key = false;
  if (frame.key_is_merge) {
    bool mapsOnly = value.IsMap();
    // An empty list passes, because all_of holds on no items.
    if (value.kind() == Node::Kind::List) {
      mapsOnly = std::all_of(value.list().begin(), value.list().end(),
                             [](const Node& item) { return item.IsMap(); });
    }
    if (!mapsOnly) {
      return errorAt(line, "map merge requires map or sequence of maps as the value");
    }
    frame.merges.push_back(std::move(value));
    return {};
  }
  NodeMap& map = frame.node.map();
  int earlier = 0;
  // Unlike KeyIndex::Put, a repeated key is an error here. Lines start at 1, so `earlier` 0 means
  // no earlier key was found.
  if (map.size() < kLinearKeyScan) {
    for (std::size_t i = 0; i < map.size() && earlier == 0; ++i) {
      if (map[i].first == frame.key) earlier = frame.key_lines[i];
    }
  } else {
    // At the threshold the index is built once from the existing entries; later `emplace` calls
    // both test and record a key.
    if (frame.key_index.empty()) {
      for (std::size_t i = 0; i < map.size(); ++i) {
        frame.key_index[map[i].first] = frame.key_lines[i];
      }
    }
    auto [it, inserted] = frame.key_index.emplace(frame.key, frame.key_line);
    if (!inserted) earlier = it->second;
  }
  if (earlier != 0) {
    return errorAt(frame.key_line, base::Sprintf("mapping key %q already defined at line %d",
                                                 frame.key, earlier));
  }
  frame.key_lines.push_back(frame.key_line);
  map.emplace_back(std::move(frame.key), std::move(value));
  // Cleared after the move, so the next key starts from an empty string.
  frame.key.clear();
  return {};
}

// Merged entries fill only keys the mapping does not set itself; earlier sources win.
void TreeBuilder::applyMerges(Frame& frame) {
  if (frame.merges.empty()) return;
  NodeMap& map = frame.node.map();
  std::unordered_set<std::string> present;
  // `present` starts with the mapping's own keys, and insert fails for any key already present.
  // Example: {a: 1, <<: [{a: 2, b: 3}, {b: 4}]} gives a: 1, b: 3, with merged entries after the
  // mapping's own.
  for (const auto& entry : map) present.insert(entry.first);
  auto mergeOne = [&](Node& source) {
    for (auto& [key, value] : source.map()) {
      // The value is moved out, because the merge sources are discarded after this.
      if (present.insert(key).second) map.emplace_back(key, std::move(value));
    }
  };
  for (Node& source : frame.merges) {
    if (source.IsMap()) {
      mergeOne(source);
    } else {
      for (Node& item : source.list()) mergeOne(item);
    }
  }
}

base::Error TreeBuilder::parserError(const yaml_parser_t& parser) const {
  std::string problem = parser.problem != nullptr ? parser.problem : "unknown problem parsing YAML";
  if (parser.error == YAML_READER_ERROR) {
    // The reader reports a byte offset; turn it into the line holding that byte.
    std::size_t offset = std::min(parser.problem_offset, text_.size());
    int line = 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + offset, '\n'));
    return errorAt(line, problem);
  }
  if (parser.error == YAML_MEMORY_ERROR) return base::Error("yaml: out of memory");
  return errorAt(lineOf(parser.problem_mark), problem);
}

base::Error TreeBuilder::errorAt(int line, std::string_view problem) const {
  return base::Error(base::Sprintf("yaml: line %d: %s", line, problem));
}

}  // namespace

// A fresh builder for each call, so no anchors or budgets carry over between files.
base::Result<Node> ParseYaml(std::string_view text) { return TreeBuilder(text).Run(); }

std::string_view KindPhrase(Node::Kind kind) {
  switch (kind) {
    case Node::Kind::Null: return "null";
    case Node::Kind::Bool: return "a boolean";
    // Int, BigInt and Real all read "a number", as in "the top level must be a mapping, not a
    // number".
    case Node::Kind::Int:
    case Node::Kind::BigInt:
    case Node::Kind::Real: return "a number";
    case Node::Kind::Text: return "a text";
    case Node::Kind::List: return "a list";
    case Node::Kind::Map: return "a mapping";
  }
  return "a value";
}

}  // namespace vexmar::config
