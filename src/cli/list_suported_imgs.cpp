#include "cli/list_suported_imgs.hpp"

#include "cli/root.hpp"

namespace vexmar::cli {

command::Command listSuportedImgCmd{
    .use = "lsimg",
    .long_desc = "list supported images",
    .run_e = getSuportedImg,
};

base::Result<void> getSuportedImg(command::Command& /*cmd*/, const command::Words& /*words*/) {
  return {};
}

void AttachListSuportedImgCmd(command::Command& root) {
  listSuportedImgCmd.AddFlag(ConfigFlag());
  root.AddCommand(listSuportedImgCmd);
}

}  // namespace vexmar::cli
