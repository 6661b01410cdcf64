#include "cli/environment.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "build_settings.hpp"
#include "base/utf8.hpp"
#include "config/keys.hpp"
#include "logger/logger.hpp"

namespace vexmar::cli {
namespace {

// Which image server answered the probe.
enum class Reach { Primary, Secondary, None };

Reach probeServers(const HostEnv& env) {
  if (env.ping(build::kPrimaryServer)) return Reach::Primary;
  if (env.ping(vexmar_server_idc_ip)) return Reach::Secondary;
  logger::sugaredLogger->DPanic("无法识别当前环境");
  return Reach::None;
}

void addMissing(std::vector<std::string>& formats, std::string_view format) {
  if (std::find(formats.begin(), formats.end(), format) == formats.end()) {
    formats.emplace_back(format);
  }
}

}  // namespace

std::string vexmar_server_idc_ip;

void PrepareServerAddress() {
  std::string address = build::kSecondaryServerHashed;
  std::replace(address.begin(), address.end(), '#', '.');
  vexmar_server_idc_ip = std::move(address);
}

bool pingHost(const std::string& host) {
  base::Result<utils::Child> child = utils::Start(
      utils::Command{{"ping", "-c", "5", "-W", "1", host}, utils::Output::StdoutPipeStderrDiscard});
  if (!child) return false;
  std::string line;
  while (child->ReadLine(line)) {
    if (line.find("bytes from") == std::string::npos) continue;
    // One reply is enough: the remaining requests are not waited for.
    child->Kill();
    static_cast<void>(child->Wait());
    return true;
  }
  static_cast<void>(child->Wait());
  return false;
}

void updateConf(config::Config& conf) { updateConf(conf, HostEnv{}); }

void updateConf(config::Config& conf, const HostEnv& env) {
  Reach reach = probeServers(env);
  std::string server;
  switch (reach) {
    case Reach::Primary:
      server = build::kPrimaryServer;
      break;
    case Reach::Secondary:
      server = vexmar_server_idc_ip;
      break;
    case Reach::None:
      // Logged a second time on purpose: the probe reports that no server answered, this one
      // that the configuration keeps the template's server; operators' log filters count both.
      logger::sugaredLogger->DPanic("无法识别当前环境");
      break;
  }
  if (reach != Reach::None) conf.base_nfs_server.url = server;

  updateConfBaseImgName(conf, env.files, *env.runner);
  logger::sugaredLogger->Info("基础镜像名称:", conf.base_image);
  // The name was matched against the export byte for byte. Bytes that are no characters cannot
  // stand in the YAML document, which must read back exactly as the record holds it.
  conf.base_image = base::ToValidUtf8(conf.base_image);

  if (reach != Reach::None) {
    conf.AI.proxy = server + ":" + kAIProxyPort;
    conf.AI.enable = true;
  } else {
    conf.AI.enable = false;
    logger::sugaredLogger->Warn("LLM API 不可用");
  }
  AddReportFormats(conf.output_format);
}

void AddReportFormats(std::vector<std::string>& formats) {
  for (std::string_view format : config::kReportFormats) addMissing(formats, format);
}

}  // namespace vexmar::cli
