#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "constant/constant.hpp"

namespace vexmar::comparator {

// The caller's cancellation and deadline for one comparison.
struct RequestContext {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  bool cancelled = false;
};

// Compares two inputs of one kind of configuration file.
using handlerFunc = base::Result<std::string> (*)(const RequestContext& ctx, std::string_view first,
                                                  std::string_view second);

// The comparison handler of each kind of configuration file; filled by Init, then only read.
extern std::map<constant::ConfigFileType, handlerFunc> handlerFuncs;

// Handler for yum repository files: "yum" followed by both inputs.
base::Result<std::string> compareYumConfigFiles(const RequestContext& ctx, std::string_view first,
                                                std::string_view second);
// Handler for sysctl.conf: a fixed text.
base::Result<std::string> compareSysctlConfigFiles(const RequestContext& ctx,
                                                   std::string_view first, std::string_view second);

// Creates the download semaphore, then the registry with its two handlers.
void Init();

}  // namespace vexmar::comparator
