#pragma once

#include <cstddef>
#include <string>

#include "base/result.hpp"

namespace vexmar::config {

// Largest configuration file read; anything bigger is refused rather than loaded.
inline constexpr std::size_t kMaxConfigBytes = 64u << 20;

// The whole text of the regular file at `path`. Errors read like the file system's:
// "open PATH: no such file or directory", "read PATH: is a directory". A FIFO or device is
// refused without waiting on it, and a file above kMaxConfigBytes is refused.
base::Result<std::string> ReadConfigFileText(const std::string& path);

}  // namespace vexmar::config
