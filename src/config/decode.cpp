// Settings tree to Config, converting values leniently and gathering every fault.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/ascii.hpp"
#include "base/format.hpp"
#include "base/parse_bool.hpp"
#include "config/config.hpp"
#include "config/keys.hpp"

namespace vexmar::config {

namespace {

// A list of a million wrong elements must not make a message of a million lines, nor a huge
// value a huge line: faults past the first kMaxFaults are only counted, values are cut.
constexpr std::size_t kMaxFaults = 100;
constexpr std::size_t kMaxValueText = 200;

// `text`, or its first kMaxValueText bytes and "...".
std::string cutText(std::string_view text) {
  if (text.size() <= kMaxValueText) return std::string(text);
  return std::string(text.substr(0, kMaxValueText)) + "...";
}

// The value for field `key`: an exact key first, then one differing only in letter case.
Node* findField(NodeMap& map, std::string_view key) {
  for (auto& [name, value] : map) {
    if (name == key) return &value;
  }
  for (auto& [name, value] : map) {
    if (base::EqualsIgnoringAsciiCase(name, key)) return &value;
  }
  return nullptr;
}

// Where a value sits: a key path, and for a list element its index. Its text is made only
// for a fault, so a list of many elements costs no text per element.
struct ValuePath {
  const std::string& key;
  std::optional<std::size_t> index;

  std::string Text() const {
    return index ? base::Sprintf("%s[%d]", key, *index) : key;
  }
};

class Decoder {
 public:
  // Walks the key table: a record key chooses the mapping its own keys are looked up in.
  void Decode(NodeMap& root, Config& out) {
    NodeMap* record = nullptr;
    for (std::size_t i = 0; i < Keys().size(); ++i) {
      const Key& key = Keys()[i];
      if (key.depth == 0) record = nullptr;
      NodeMap* scope = key.depth == 0 ? &root : record;
      Node* value = scope == nullptr ? nullptr : findField(*scope, key.name);
      if (value == nullptr) continue;
      const std::string& path = KeyPaths()[i];
      if (key.kind == KeyKind::Record) {
        if (value->IsMap()) {
          record = &value->map();
        } else if (!value->IsNull()) {
          fault(base::Sprintf("'%s' expected a map, got '%s'", path, KindName(value->kind())));
        }
        continue;
      }
      std::visit([&](auto field) { convertInto(*value, ValuePath{path, {}}, field); },
                 key.field(out));
    }
  }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  void convertInto(Node&, const ValuePath&, std::monostate) {}
  template <typename T>
  void convertInto(Node& value, const ValuePath& path, T* field) {
    convert(value, path, *field);
  }

  void convert(Node& value, const ValuePath& path, std::string& out) {
    switch (value.kind()) {
      case Node::Kind::Null: out.clear(); break;
      case Node::Kind::Bool: out.assign(1, value.flag() ? '1' : '0'); break;
      case Node::Kind::Int: out = std::to_string(value.integer()); break;
      case Node::Kind::BigInt: out = value.decimal(); break;
      case Node::Kind::Real: out = base::FormatReal(value.real()); break;
      case Node::Kind::Text: out = std::move(value.text()); break;
      case Node::Kind::List:
      case Node::Kind::Map: unconvertible(value, path, "string"); break;
    }
  }

  void convert(Node& value, const ValuePath& path, bool& out) {
    switch (value.kind()) {
      case Node::Kind::Null: out = false; break;
      case Node::Kind::Bool: out = value.flag(); break;
      case Node::Kind::Int: out = value.integer() != 0; break;
      case Node::Kind::BigInt: out = true; break;  // never zero
      case Node::Kind::Real: out = value.real() != 0; break;
      case Node::Kind::Text: parseFlag(value.text(), path, out); break;
      case Node::Kind::List:
      case Node::Kind::Map: unconvertible(value, path, "bool"); break;
    }
  }

  void convert(Node& value, const ValuePath& path, std::vector<std::string>& out) {
    out.clear();
    if (value.kind() == Node::Kind::List) {
      out.resize(value.list().size());
      for (std::size_t i = 0; i < out.size(); ++i) {
        convert(value.list()[i], ValuePath{path.key, i}, out[i]);
      }
    } else if (value.kind() == Node::Kind::Text) {
      splitAtCommas(value.text(), out);
    } else if (value.IsMap() && value.map().empty()) {
      // An empty mapping stands for an empty list.
    } else if (!value.IsNull()) {
      out.resize(1);
      convert(value, ValuePath{path.key, 0}, out[0]);
    }
  }

  static void splitAtCommas(std::string_view text, std::vector<std::string>& out) {
    if (text.empty()) return;
    for (std::size_t comma = text.find(','); comma != std::string_view::npos;
         comma = text.find(',')) {
      out.emplace_back(text.substr(0, comma));
      text.remove_prefix(comma + 1);
    }
    out.emplace_back(text);
  }

  // As on the command line, and the empty text is false too.
  void parseFlag(std::string_view text, const ValuePath& path, bool& out) {
    if (text.empty()) {
      out = false;
    } else if (std::optional<bool> flag = base::ParseBool(text)) {
      out = *flag;
    } else {
      fault(base::Sprintf("cannot parse '%s' as bool: %s", path.Text(),
                          base::ParseBoolError(cutText(text)).message()));
    }
  }

  void unconvertible(const Node& value, const ValuePath& path, std::string_view type) {
    fault(base::Sprintf("'%s' expected type '%s', got unconvertible type '%s', value: '%v'",
                        path.Text(), type, KindName(value.kind()), ValueText(value, kMaxValueText)));
  }

  void fault(std::string text) {
    if (faults_.size() < kMaxFaults) {
      faults_.push_back(std::move(text));
    } else {
      ++unlisted_;
    }
  }

 public:
  // The fault lines, and one line counting those left out.
  std::string FaultText() const {
    std::string joined;
    for (const std::string& line : faults_) {
      if (!joined.empty()) joined += '\n';
      joined += line;
    }
    if (unlisted_ > 0) joined += base::Sprintf("\n(%d more errors not listed)", unlisted_);
    return joined;
  }

 private:
  std::vector<std::string> faults_;
  std::size_t unlisted_ = 0;
};

}  // namespace

base::Result<Config> DecodeConfig(Node settings) {
  Config config;
  Decoder decoder;
  if (settings.IsMap()) decoder.Decode(settings.map(), config);
  if (decoder.faults().empty()) return config;
  return base::Errorf("decoding failed due to the following error(s):\n\n%w",
                      base::Error(decoder.FaultText()));
}

}  // namespace vexmar::config
