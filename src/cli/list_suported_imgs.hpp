#pragma once

#include "base/result.hpp"
#include "command/command.hpp"

namespace vexmar::cli {

// `lsimg`: lists the base images the configured image server offers.
extern command::Command listSuportedImgCmd;

// Handler of `lsimg`.
base::Result<void> getSuportedImg(command::Command& cmd, const command::Words& words);

// Gives `lsimg` its required --config flag and attaches it to `root`.
void AttachListSuportedImgCmd(command::Command& root);

}  // namespace vexmar::cli
