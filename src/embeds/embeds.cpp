/*
 * Exposes the generated default configuration text without its final terminator.
 */
#include "embeds/embeds.hpp"

#include "embeds/default_config_yaml.hpp"

namespace vexmar::embeds {

const std::string_view TemplateConf(generated::kTemplateText, sizeof generated::kTemplateText - 1);

}  // namespace vexmar::embeds
