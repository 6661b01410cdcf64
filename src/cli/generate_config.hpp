#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "command/command.hpp"
#include "command/invocation.hpp"
#include "config/config.hpp"

namespace vexmar::cli {

// `generate_config`: writes a configuration adapted to this host to standard output.
extern const command::Command generateConfigCmd;

// Handler of `generate_config`; fails only when standard output cannot be written.
base::Result<void> generateConfigHandler(const command::Invocation& cmd,
                                         const command::Words& words);

// The steps of generate_config that tests replace.
struct GenerateSteps {
  std::function<void(config::Config&)> adapt;
  std::function<base::Result<std::string>(const config::Config&)> write;
};

// The handler's work: reads `template_text` into a fresh record, adapts it and writes it as
// YAML to `out`; whenever that fails, writes `template_text` unchanged to `out` instead and
// reports the failure (a warning on `err`, or an error log line). Fails only when `out`
// cannot be written.
base::Result<void> GenerateConfig(std::string_view template_text, std::FILE* out, std::FILE* err,
                                  const GenerateSteps& steps);

}  // namespace vexmar::cli
