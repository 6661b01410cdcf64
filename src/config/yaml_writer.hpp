#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "config/config.hpp"

namespace vexmar::config {

// `config` as one YAML document indented by two: every field in field order, block lists,
// "[]" for empty ones, texts plain where they read back unchanged, else quoted or as literal
// blocks; no "---", no folding, one final line feed. It fails only on a text that is not
// UTF-8, which no YAML document can carry: "yaml: base_image: text is not valid UTF-8".
base::Result<std::string> WriteYaml(const Config& config);

// How the writer spells the text `text` as a value on a line indented by `indent` columns
// (a literal block's lines go two columns further in). Shown for tests.
std::string YamlText(std::string_view text, int indent);

}  // namespace vexmar::config
