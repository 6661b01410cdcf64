#include "cli/generate_config.hpp"

namespace vexmar::cli {

command::Command generateConfigCmd{
    .use = "generate_config",
    .short_desc = "Generate a default configuration file in the current directory",
    .example = "vexmar generate_config > vexmar.yaml",
    .run = generateConfigHandler,
};

void generateConfigHandler(command::Command& /*cmd*/, const command::Words& /*words*/) {}

void AttachGenerateConfigCmd(command::Command& root) { root.AddCommand(generateConfigCmd); }

}  // namespace vexmar::cli
