#include "cli/check_diff.hpp"

#include "cli/root.hpp"

namespace vexmar::cli {

command::Command checkDiffCmd{
    .use = "check",
    .long_desc = "main logic",
    .run_e = checkDiffHandler,
};

base::Result<void> checkDiffHandler(command::Command& /*cmd*/, const command::Words& /*words*/) {
  return {};
}

void AttachCheckDiffCmd(command::Command& root) {
  checkDiffCmd.AddFlag(ConfigFlag());
  root.AddCommand(checkDiffCmd);
}

}  // namespace vexmar::cli
