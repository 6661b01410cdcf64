/*
 * Builds the CONFIGURATION and ENVIRONMENT sections from the key table in config::Keys and the
 * defaults parsed from the built-in YAML template. Keys() and KeyPaths() are read by the same
 * index i, so entry i of KeyPaths must be the dotted path of key i. appendKeys walks the table in
 * order and uses each key's depth to open and close roff indentation. For each key that is not a
 * record, it looks up the default in the parsed template by that path. appendVariables then lists,
 * for each such key, the variable name config::EnvKey gives its path.
 */
#include "configuration.hpp"

#include <vector>

#include "base/ascii.hpp"
#include "base/format.hpp"
#include "config/config.hpp"
#include "config/keys.hpp"
#include "config/settings.hpp"
#include "roff.hpp"

namespace vexmar::manpage {
namespace {

// Record names a grouping key with no value of its own. The empty result after the switch is
// reached only for a value outside the listed enumerators.
std::string_view typeName(config::KeyKind kind) {
  switch (kind) {
    case config::KeyKind::Record: return "record";
    case config::KeyKind::Flag: return "boolean";
    case config::KeyKind::Text: return "text";
    case config::KeyKind::Texts: return "list of texts, or one comma-separated text";
    case config::KeyKind::Formats: return "list of html or json, or one comma-separated text";
  }
  return "";
}

// The template's value under the dotted `path`, matched without regard to letter case as the
// loader does; null when the template has none.
const config::Node* templateValue(const config::Node& root, std::string_view path) {
  // Each step lowers one path segment and looks it up in the current map. For "AI.proxy" it looks
  // up "ai" in the root, then "proxy" in the node found.
  const config::Node* node = &root;
  while (node != nullptr && node->IsMap()) {
    std::size_t dot = path.find('.');
    node = node->Find(base::AsciiLowered(path.substr(0, dot)));
    // The last segment returns its node whatever its kind, or null when Find has no entry.
    if (dot == std::string_view::npos) return node;
    path.remove_prefix(dot + 1);
  }
  // Reached when a node along the path is missing or is not a map, so a path that runs through a
  // scalar yields null.
  return nullptr;
}

// Lists, and texts too long to fill a line, are shown one value a line as typed.
void appendDefault(std::string& out, const config::Node* value) {
  // A scalar longer than 40 characters moves to a no-fill line of its own: a 41-character text is
  // printed under "Default:" rather than inline in bold.
  constexpr std::size_t kLongText = 40;
  std::vector<std::string> lines;
  // A missing value and an empty text are both printed as empty, so the page does not tell them
  // apart.
  if (value == nullptr || (value->kind() == config::Node::Kind::Text && value->text().empty())) {
    out += "Default: empty.\n";
    return;
  }
  if (value->kind() == config::Node::Kind::List) {
    if (value->list().empty()) {
      out += "Default: an empty list.\n";
      return;
    }
    // Each list item becomes one no-fill line, whatever its length.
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

void appendKeys(std::string& out, const config::Node& defaults) {
  int depth = 0;
  for (std::size_t i = 0; i < config::Keys().size(); ++i) {
    const config::Key& key = config::Keys()[i];
    // Writes one .RE per level the depth drops: a key at depth 0 after two open records closes
    // both. This relies on child keys following their record directly in the table.
    for (; depth > key.depth; --depth) out += ".RE\n";
    out += ".TP\n\\fB" + EscapeLiteral(key.name) + "\\fR (" + Escape(typeName(key.kind)) +
           (key.need == config::Need::Required ? ", required" : "") + ")\n";
    out += Escape(key.description) + "\n";
    // A record opens an .RS that its child keys nest inside and gets no default line; depth counts
    // the open levels.
    if (key.kind == config::KeyKind::Record) {
      out += ".RS\n";
      ++depth;
      continue;
    }
    out += ".IP\n";
    appendDefault(out, templateValue(defaults, config::KeyPaths()[i]));
  }
  // Closes the levels still open at the end of the table, so every .RS has its .RE.
  for (; depth > 0; --depth) out += ".RE\n";
}

void appendVariables(std::string& out) {
  for (std::size_t i = 0; i < config::Keys().size(); ++i) {
    // Records have no value of their own, so they get no variable line here.
    if (config::Keys()[i].kind == config::KeyKind::Record) continue;
    const std::string& path = config::KeyPaths()[i];
    out += ".TP\n\\fB" + EscapeLiteral(config::EnvKey(path)) + "\\fR\n";
    out += "Overrides \\fB" + EscapeLiteral(path) + "\\fR.\n";
  }
}

}  // namespace

base::Result<std::string> ConfigurationSections(std::string_view template_yaml,
                                                const InstalledFiles& files) {
  auto defaults = config::ParseConfigText(template_yaml);
  // A template that does not parse stops the whole page; its error is wrapped with the word
  // template.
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
  // The parsed template is only dereferenced here, after the early return on a parse error.
  appendKeys(out, *defaults);

  out += ".SH ENVIRONMENT\n";
  out += ".PP\n"
         "When the file is loaded, a variable named APP_ and the key in upper case, with every\n"
         "point turned into an underscore, replaces the value of that key if it is set and not\n"
         "empty.\n"
         "Only keys the file holds are replaced; lists take one comma-separated text.\n"
         "A non-empty variable named after a record (such as \\fBAPP_AI\\fR) empties all of its\n"
         "keys.\n"
         "\\fBgenerate_config\\fR starts from its built-in defaults and reads none of them.\n";
  appendVariables(out);
  return out;
}

}  // namespace vexmar::manpage
