#include "cli/check_diff.hpp"

#include <string>

#include "cli/root.hpp"
#include "config/config.hpp"
#include "logger/logger.hpp"
#include "utils/fs.hpp"

namespace vexmar::cli {

const command::Command checkDiffCmd{
    .use = "check",
    .long_desc = "main logic",
    .run_e = checkDiffHandler,
    .flags = {ConfigFlag()},
};

base::Result<void> checkDiffHandler(const command::Invocation& /*cmd*/,
                                    const command::Words& /*words*/) {
  return {};
}

void cleanup() {
  const config::Config* conf = config::Conf();
  if (conf == nullptr || conf->tmp_dir.empty()) return;
  const std::string& tmp_dir = conf->tmp_dir;
  // RemoveAll stays out of mounted directories, so a live export below tmp_dir survives.
  auto removed = utils::RemoveAll(tmp_dir);
  if (!removed) {
    logger::sugaredLogger->Errorf("Failed to remove tmp dir: %s, error: %v", tmp_dir,
                                  removed.error());
    return;
  }
  logger::sugaredLogger->Infof("Cleaned up tmp dir: %s", tmp_dir);
}

}  // namespace vexmar::cli
