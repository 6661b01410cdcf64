#include "configuration.hpp"

#include <cctype>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/format.hpp"
#include "config/config.hpp"
#include "config/settings.hpp"
#include "roff.hpp"

namespace vexmar::manpage {
namespace {

using Json = nlohmann::ordered_json;

// One key of the file: its dotted path, nesting depth, type and description.
struct Key {
  std::string path;
  int depth = 0;
  std::string type;
  std::string description;
  bool record = false;
  bool required = false;
};

class SchemaReader {
 public:
  explicit SchemaReader(const Json& schema) : schema_(schema) {}

  // Every key below `node`'s properties, parents before their children.
  base::Result<void> Collect(const Json& node, const std::string& parent, int depth) {
    const Json* properties = find(node, "properties");
    if (properties == nullptr || !properties->is_object()) {
      return base::Errorf("schema: no properties under %q", parent);
    }
    const Json* required = find(node, "required");
    for (const auto& [name, property] : properties->items()) {
      std::string path = parent.empty() ? name : parent + "." + name;
      const Json* resolved = resolve(property);
      if (resolved == nullptr) return base::Errorf("schema: unresolved reference at %q", path);
      bool record = find(*resolved, "properties") != nullptr;
      Key key{.path = path,
              .depth = depth,
              .type = record ? std::string("record") : typeName(*resolved),
              .description = text(property, "description"),
              .record = record,
              .required = isListed(required, name)};
      keys_.push_back(key);
      if (!key.record) continue;
      if (auto nested = Collect(*resolved, path, depth + 1); !nested) return nested;
    }
    return {};
  }

  const std::vector<Key>& keys() const { return keys_; }

 private:
  static const Json* find(const Json& node, const char* name) {
    auto it = node.find(name);
    return it == node.end() ? nullptr : &*it;
  }

  static bool isListed(const Json* names, const std::string& name) {
    if (names == nullptr || !names->is_array()) return false;
    for (const Json& listed : *names) {
      if (listed.is_string() && listed.get<std::string>() == name) return true;
    }
    return false;
  }

  static std::string text(const Json& node, const char* name) {
    const Json* value = find(node, name);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
  }

  // The definition a property stands for: itself, or the local definition it refers to.
  const Json* resolve(const Json& node) const {
    std::string ref = text(node, "$ref");
    if (ref.empty()) return &node;
    const std::string prefix = "#/$defs/";
    if (!ref.starts_with(prefix)) return nullptr;
    const Json* defs = find(schema_, "$defs");
    return defs == nullptr ? nullptr : find(*defs, ref.substr(prefix.size()).c_str());
  }

  static std::string scalarName(const Json& node) {
    if (const Json* values = find(node, "enum"); values != nullptr && values->is_array()) {
      std::string names;
      for (const Json& value : *values) {
        if (!names.empty()) names += " or ";
        names += value.is_string() ? value.get<std::string>() : value.dump();
      }
      return names;
    }
    std::string type = text(node, "type");
    if (type == "string") return "text";
    return type;
  }

  static std::string typeName(const Json& node) {
    const Json* choices = find(node, "oneOf");
    if (choices == nullptr || !choices->is_array()) return scalarName(node);
    std::string list;
    bool comma_text = false;
    for (const Json& choice : *choices) {
      std::string type = text(choice, "type");
      if (type == "array") {
        const Json* items = find(choice, "items");
        std::string item = items != nullptr ? scalarName(*items) : std::string("text");
        list = item == "text" ? std::string("list of texts") : "list of " + item;
      } else if (type == "string") {
        comma_text = true;
      }
    }
    if (comma_text) list += ", or one comma-separated text";
    return list;
  }

  const Json& schema_;
  std::vector<Key> keys_;
};

// The template's value under the dotted `path`, matched without regard to letter case as the
// loader does; null when the template has none.
const config::Node* templateValue(const config::Node& root, std::string_view path) {
  const config::Node* node = &root;
  while (node != nullptr && node->IsMap()) {
    std::size_t dot = path.find('.');
    std::string key(path.substr(0, dot));
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    node = node->Find(key);
    if (dot == std::string_view::npos) return node;
    path.remove_prefix(dot + 1);
  }
  return nullptr;
}

// Lists, and texts too long to fill a line, are shown one value a line as typed.
void appendDefault(std::string& out, const config::Node* value) {
  constexpr std::size_t kLongText = 40;
  std::vector<std::string> lines;
  if (value == nullptr || (value->kind() == config::Node::Kind::Text && value->text().empty())) {
    out += "Default: empty.\n";
    return;
  }
  if (value->kind() == config::Node::Kind::List) {
    if (value->list().empty()) {
      out += "Default: an empty list.\n";
      return;
    }
    for (const config::Node& item : value->list()) lines.push_back(config::ValueText(item));
  } else if (std::string text = config::ValueText(*value); text.size() > kLongText) {
    lines.push_back(text);
  } else {
    out += "Default: \\fB" + EscapeLiteral(text) + "\\fR.\n";
    return;
  }
  out += "Default:\n.nf\n";
  for (const std::string& line : lines) out += "  " + EscapeLiteral(line) + "\n";
  out += ".fi\n";
}

void appendKeys(std::string& out, const std::vector<Key>& keys, const config::Node& defaults) {
  int depth = 0;
  for (const Key& key : keys) {
    for (; depth > key.depth; --depth) out += ".RE\n";
    std::string_view name = std::string_view(key.path).substr(key.path.rfind('.') + 1);
    out += ".TP\n\\fB" + EscapeLiteral(name) + "\\fR (" + Escape(key.type) +
           (key.required ? ", required" : "") + ")\n";
    out += Escape(key.description) + "\n";
    if (key.record) {
      out += ".RS\n";
      ++depth;
      continue;
    }
    out += ".IP\n";
    appendDefault(out, templateValue(defaults, key.path));
  }
  for (; depth > 0; --depth) out += ".RE\n";
}

void appendVariables(std::string& out, const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    if (key.record) continue;
    out += ".TP\n\\fB" + EscapeLiteral(config::EnvKey(key.path)) + "\\fR\n";
    out += "Overrides \\fB" + EscapeLiteral(key.path) + "\\fR.\n";
  }
}

}  // namespace

base::Result<std::string> ConfigurationSections(std::string_view schema_text,
                                                std::string_view template_yaml,
                                                const InstalledFiles& files) {
  Json schema = Json::parse(schema_text, nullptr, false);
  if (schema.is_discarded()) return base::Errorf("schema: not valid JSON");
  SchemaReader reader(schema);
  if (auto collected = reader.Collect(schema, "", 0); !collected) return collected.error();
  auto defaults = config::ParseConfigText(template_yaml);
  if (!defaults) return base::Wrap("template", defaults.error());

  std::string out = ".SH CONFIGURATION\n";
  out += ".PP\n"
         "The configuration file is YAML, named by the \\fB\\-\\-config\\fR flag of\n"
         "\\fBcheck\\fR and \\fBlsimg\\fR;\n"
         "\\fBvexmar generate_config\\fR writes one adapted to the host.\n"
         "Keys are matched without regard to letter case, and keys that name nothing are ignored.\n"
         "An example is installed as\n" + EscapeLiteral(files.example) + ",\n"
         "and a JSON Schema of the file, for editors and checks, as\n" +
         EscapeLiteral(files.schema) + ".\n"
         ".PP\n"
         "The defaults are the built-in template, which \\fBgenerate_config\\fR starts from;\n"
         "it then sets \\fBbase_nfs_server.url\\fR, \\fBbase_image\\fR, \\fBAI.enable\\fR and\n"
         "\\fBAI.proxy\\fR from what it finds on the host, and adds html and json to\n"
         "\\fBoutput_format\\fR.\n"
         "In a file given to \\fBlsimg\\fR, a key that is missing is empty, not its default;\n"
         "\\fBlsimg\\fR needs the keys marked required.\n"
         "The keys:\n";
  appendKeys(out, reader.keys(), *defaults);

  out += ".SH ENVIRONMENT\n";
  out += ".PP\n"
         "When the file is loaded, a variable named APP_ and the key in upper case, with every\n"
         "point turned into an underscore, replaces the value of that key if it is set and not\n"
         "empty.\n"
         "Only keys the file holds are replaced; lists take one comma-separated text.\n"
         "A non-empty variable named after a record (such as \\fBAPP_AI\\fR) empties all of its keys.\n"
         "\\fBgenerate_config\\fR starts from its built-in defaults and reads none of them.\n";
  appendVariables(out, reader.keys());
  return out;
}

}  // namespace vexmar::manpage
