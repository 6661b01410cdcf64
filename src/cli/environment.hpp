#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/base_image.hpp"
#include "config/config.hpp"
#include "utils/process.hpp"

namespace vexmar::cli {

// The secondary image server's dotted IPv4 address; set once by PrepareServerAddress.
extern std::string vexmar_server_idc_ip;

// Sets vexmar_server_idc_ip from the built-in address, whose dots are written as "#".
void PrepareServerAddress();

// Port of the AI proxy on the image server.
inline constexpr char kAIProxyPort[] = "50066";

// Whether `host` answers `ping -c 5 -W 1`: true at the first reply line, at once; the ping
// child is always gone on return. Logs nothing.
bool pingHost(const std::string& host);

// What updateConf probes and reads; tests replace the parts that touch the host.
struct HostEnv {
  std::function<bool(const std::string&)> ping = pingHost;
  HostFiles files;
  utils::Runner* runner = &utils::DefaultRunner();
};

// Adapts `conf` to this host: the answering image server, the base image, the AI endpoint and
// the report formats. Logs every problem and never fails.
void updateConf(config::Config& conf);
// The same, probing and reading through `env`.
void updateConf(config::Config& conf, const HostEnv& env);

// Appends "html", then "json", to `formats` when no element is exactly that word.
void AddReportFormats(std::vector<std::string>& formats);

}  // namespace vexmar::cli
