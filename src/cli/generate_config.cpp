#include "cli/generate_config.hpp"

#include "base/format.hpp"
#include "cli/environment.hpp"
#include "config/yaml_writer.hpp"
#include "embeds/embeds.hpp"
#include "logger/logger.hpp"
#include "utils/output.hpp"

namespace vexmar::cli {
namespace {

void writeAll(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

const command::Command generateConfigCmd{
    .use = "generate_config",
    .short_desc = "Generate a default configuration file in the current directory",
    .example = "vexmar generate_config > vexmar.yaml",
    .run_e = generateConfigHandler,
};

base::Result<void> GenerateConfig(std::string_view template_text, std::FILE* out, std::FILE* err,
                                  const GenerateSteps& steps) {
  base::Result<config::Node> settings = config::ParseConfigText(template_text);
  if (!settings) {
    base::Result<void> written = utils::WriteOutput(out, template_text);
    writeAll(err, base::Sprintf("WARN: failed to parse YAML config: %v\n", settings.error()));
    return written;
  }
  base::Result<config::Config> conf = config::DecodeConfig(std::move(*settings));
  if (!conf) {
    base::Result<void> written = utils::WriteOutput(out, template_text);
    logger::sugaredLogger->Error("Unmarshal failed,err:", conf.error());
    return written;
  }
  steps.adapt(*conf);
  base::Result<std::string> yaml = steps.write(*conf);
  if (!yaml) {
    base::Result<void> written = utils::WriteOutput(out, template_text);
    logger::sugaredLogger->Error("Marshal config to YAML failed, err:", yaml.error());
    return written;
  }
  return utils::WriteOutput(out, *yaml);
}

base::Result<void> generateConfigHandler(const command::Invocation& cmd,
                                         const command::Words& /*words*/) {
  return GenerateConfig(embeds::TemplateConf, cmd.Out(), cmd.Err(),
                 GenerateSteps{.adapt = [](config::Config& conf) { updateConf(conf); },
                               .write = config::WriteYaml});
}

}  // namespace vexmar::cli
