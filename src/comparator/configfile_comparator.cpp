#include "comparator/configfile_comparator.hpp"

#include "comparator/rpmfile_comparator.hpp"

namespace vexmar::comparator {

std::map<constant::ConfigFileType, handlerFunc> handlerFuncs;

base::Result<std::string> compareYumConfigFiles(const RequestContext& /*ctx*/,
                                                std::string_view first, std::string_view second) {
  std::string text = "yum";
  text += first;
  text += second;
  return text;
}

base::Result<std::string> compareSysctlConfigFiles(const RequestContext& /*ctx*/,
                                                   std::string_view /*first*/,
                                                   std::string_view /*second*/) {
  return std::string("compareSysctlConfigFiles");
}

void Init() {
  InitDownloadSem();
  handlerFuncs.clear();
  handlerFuncs.emplace("/etc/yum.repo.d/*.repo", compareYumConfigFiles);
  handlerFuncs.emplace("sysctl.conf", compareSysctlConfigFiles);
}

}  // namespace vexmar::comparator
