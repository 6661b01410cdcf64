#pragma once

#include <string>

namespace vexmar::constant {

// Names a kind of configuration file: a path pattern or a bare file name.
using ConfigFileType = std::string;

}  // namespace vexmar::constant
