#include "cli/version.hpp"

#include <cstdio>
#include <string_view>

#include "build_settings.hpp"
#include "command/execute.hpp"

namespace vexmar::cli {

command::Command versionCmd{
    .use = "version",
    .long_desc = "print version",
    .run = versionRun,
};

void versionRun(command::Command& /*cmd*/, const command::Words& /*words*/) {
  std::fprintf(command::Out(), "vexmar version: %s\nauthor: %s\n", build::kVersion, build::kAuthor);
}

void AttachVersionCmd(command::Command& root) { root.AddCommand(versionCmd); }

}  // namespace vexmar::cli
