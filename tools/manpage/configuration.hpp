#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace vexmar::manpage {

// Where the installed package puts the files the page points to.
struct InstalledFiles {
  std::string example;  // the example configuration
  std::string schema;   // the JSON Schema of the configuration file
};

// The CONFIGURATION and ENVIRONMENT sections, built from the configuration file's JSON Schema
// `schema_text`: its keys, their types and descriptions, and the APP_ variable of each key.
base::Result<std::string> ConfigurationSections(std::string_view schema_text,
                                                const InstalledFiles& files);

}  // namespace vexmar::manpage
