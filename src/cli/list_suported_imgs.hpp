#pragma once

#include "base/result.hpp"
#include "command/command.hpp"
#include "command/invocation.hpp"

namespace vexmar::cli {

// `lsimg`: lists the base images the configured image server offers.
extern const command::Command listSuportedImgCmd;

// Handler of `lsimg`.
base::Result<void> getSuportedImg(const command::Invocation& cmd, const command::Words& words);

}  // namespace vexmar::cli
