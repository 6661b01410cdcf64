#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "sections.hpp"

namespace vexmar::manpage {

// The CONFIGURATION and ENVIRONMENT sections, built from the key table (keys, types,
// descriptions, which keys are required) and the built-in template `template_yaml` (the
// default of each key), with the APP_ variable of each key.
base::Result<std::string> ConfigurationSections(std::string_view template_yaml,
                                                const InstalledFiles& files);

}  // namespace vexmar::manpage
