#pragma once

#include <string>
#include <string_view>

namespace vexmar::command {

// Directive line values of a completion answer: whether the shell may add file names.
inline constexpr int kDefaultCompletion = 0;
inline constexpr int kNoFileCompletion = 4;

// Whether completion candidates carry their short descriptions.
enum class Descriptions { Shown, Hidden };

// The completion script for `shell` (bash, zsh, fish or powershell) for the program `program`.
std::string CompletionScript(std::string_view shell, std::string_view program,
                             Descriptions descriptions);

}  // namespace vexmar::command
