#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "config/node.hpp"

namespace vexmar::config {

// A list of regular expressions naming paths or files to leave out.
struct WhiteList {
  std::vector<std::string> regexs;
  bool operator==(const WhiteList&) const = default;
};

// The NFS export that holds the base images.
struct BaseNfsServer {
  std::string url;
  std::string remote_dir;
  std::string mount_point;
  bool operator==(const BaseNfsServer&) const = default;
};

// The AI service.
struct AI {
  bool enable = false;
  std::string proxy;
  bool operator==(const AI&) const = default;
};

// The configuration record; its field order is the key order of a written configuration.
struct Config {
  WhiteList dir_white_list;
  WhiteList file_white_list;
  bool scan_recurve = false;
  bool print_same = false;
  std::vector<std::string> dirs;
  std::vector<std::string> output_format;
  std::string base_image;
  BaseNfsServer base_nfs_server;
  std::string tmp_dir;
  config::AI AI;
  bool operator==(const Config&) const = default;
};

// The process-wide configuration: null until the first LoadConfig succeeds, then fixed.
const Config* Conf();

// Loads the file at `path` with APP_ environment overrides into Conf on the first call;
// every call returns the first call's error (none on success), whatever its `path`.
base::Result<void> LoadConfig(const std::string& path);

// The work of LoadConfig without the process-wide state: a fresh record from the file at
// `path`, with environment overrides.
base::Result<Config> LoadConfigFile(const std::string& path);

// Parse stage of reading configuration text: YAML text to the settings to decode (keys
// lower-cased, null values left out; no environment). Errors read "While parsing config: ...".
base::Result<Node> ParseConfigText(std::string_view yaml);

// Decode stage: settings to a fresh record with lenient conversion; all faults in one error,
// "decoding failed due to the following error(s):\n\n" and one fault per line.
base::Result<Config> DecodeConfig(Node settings);

}  // namespace vexmar::config
