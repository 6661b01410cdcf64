#pragma once

#include <cstdint>
#include <string_view>

namespace vexmar::logger {

// Severity of an entry, lowest first.
enum class Level : std::uint8_t { Debug, Info, Warn, Error, DPanic, Panic, Fatal };

// The level's name as written into a line: "debug", "info", ... "fatal".
std::string_view LevelName(Level level);

}  // namespace vexmar::logger
