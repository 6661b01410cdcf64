#pragma once

#include <string_view>

namespace vexmar::embeds {

// The built-in default configuration, a YAML text fixed when the program is built.
extern const std::string_view TemplateConf;

}  // namespace vexmar::embeds
