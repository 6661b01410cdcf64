#include "cli/version.hpp"

#include <cstdio>
#include <string_view>

#include "build_settings.hpp"

namespace vexmar::cli {

const command::Command versionCmd{
    .use = "version",
    .long_desc = "print version",
    .run = versionRun,
};

void versionRun(const command::Invocation& cmd, const command::Words& /*words*/) {
  std::fprintf(cmd.Out(), "vexmar version: %s\nauthor: %s\n", build::kVersion, build::kAuthor);
}

}  // namespace vexmar::cli
