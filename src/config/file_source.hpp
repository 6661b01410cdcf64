#pragma once

#include <cstddef>
#include <string>

#include "base/result.hpp"

namespace vexmar::config {

// Largest configuration file read, well above any real one (a 3 MB file of 65,000 list entries
// loads in tens of milliseconds); a bigger file is refused before it is parsed.
inline constexpr std::size_t kMaxConfigBytes = 8u << 20;

// The whole text of the file at `path`, read by utils::ReadFile with kMaxConfigBytes as its
// bound. Errors read like the file system's: "open PATH: no such file or directory",
// "read PATH: is a directory", "read PATH: file too large".
base::Result<std::string> ReadConfigFileText(const std::string& path);

}  // namespace vexmar::config
