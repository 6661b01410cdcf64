// Writes the JSON Schema of the configuration file from the key table, so editors and fleet
// checks validate against exactly the keys the program reads.
//   vexmar_schema OUTPUT
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "config/keys.hpp"

namespace {

using Json = nlohmann::ordered_json;
namespace config = vexmar::config;

// A list may also be written as one text with commas between the entries.
Json listOf(const Json& item, const Json& text) {
  // A value passes if it is either an array whose entries all match item or a text matching the
  // text schema.
  return {{"oneOf", Json::array({{{"type", "array"}, {"items", item}}, text})}};
}

Json definitions() {
  Json formats = Json::array();
  std::string pattern;
  // Each format is joined into an alternation; formats a and b give the pattern a|b.
  for (std::string_view format : config::kReportFormats) {
    formats.push_back(format);
    if (!pattern.empty()) pattern += '|';
    pattern += format;
  }
  // With formats a and b, formatList's pattern is ^((a|b)(,(a|b))*)?$, which accepts an empty
  // text, "a" or "a,b" and rejects "a,,b" or a trailing comma.
  return {
      {"textList",
       listOf({{"type", "string"}},
              {{"type", "string"},
               {"description", "The entries in one text, separated by commas; blanks are kept."}})},
      {"formatList", listOf({{"enum", formats}},
                            {{"type", "string"},
                             {"description", "The formats in one text, separated by commas."},
                             {"pattern", "^((" + pattern + ")(,(" + pattern + "))*)?$"}})},
  };
}

Json property(const config::Key& key) {
  Json out = {{"description", key.description}};
  switch (key.kind) {
    case config::KeyKind::Record:
      out["type"] = "object";
      break;
    case config::KeyKind::Flag:
      out["type"] = "boolean";
      break;
    case config::KeyKind::Text:
      out["type"] = "string";
      // An empty text is refused only for required text keys, while addKey also lists them under
      // required.
      if (key.need == config::Need::Required) out["minLength"] = 1;
      break;
    case config::KeyKind::Texts:
      out["$ref"] = "#/$defs/textList";
      break;
    case config::KeyKind::Formats:
      out["$ref"] = "#/$defs/formatList";
      break;
  }
  return out;
}

// A record's keys; unknown keys are refused, as they most likely are misspellings.
void addKey(Json& record, const config::Key& key) {
  std::string name(key.name);
  record["properties"][name] = property(key);
  if (key.need == config::Need::Required) record["required"].push_back(name);
  // Set on every call, so any record that gets at least one key refuses keys outside its
  // properties.
  record["additionalProperties"] = false;
}

Json schema() {
  Json root = {
      {"$schema", "https://json-schema.org/draft/2020-12/schema"},
      {"$id", "https://vexmar.example/schema/vexmar.schema.json"},
      {"title", "vexmar configuration"},
      {"description",
       "The YAML file named by --config of vexmar check and vexmar lsimg, as vexmar "
       "generate_config writes it. Keys are written in this spelling; the loader also accepts "
       "them in any letter case and ignores keys it does not know. Booleans are true or false "
       "only: YAML 1.1 words such as yes or on are texts to the loader, and it rejects them."},
      {"type", "object"},
  };
  std::string record;
  // Keys() must list each record's nested keys right after the record itself, because every key
  // with a nonzero depth goes under the most recent depth-0 key.
  for (const config::Key& key : config::Keys()) {
    if (key.depth == 0) {
      addKey(root, key);
      record = key.name;
    } else {
      addKey(root["properties"][record], key);
    }
  }
  // ordered_json keeps insertion order, so $defs is written after the properties.
  root["$defs"] = definitions();
  return root;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vexmar_schema OUTPUT\n");
    return 1;
  }
  std::string text = schema().dump(2) + "\n";
  std::FILE* out = std::fopen(argv[1], "w");
  // fclose still runs after a short write, and a failure to open, write or close leads to exit
  // status 1.
  bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (out == nullptr || std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "vexmar_schema: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
