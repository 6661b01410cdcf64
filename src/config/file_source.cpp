#include "config/file_source.hpp"

#include "utils/fs.hpp"

namespace vexmar::config {

base::Result<std::string> ReadConfigFileText(const std::string& path) {
  return utils::ReadFile(path, kMaxConfigBytes);
}

}  // namespace vexmar::config
