#pragma once

#include <cstddef>
#include <string_view>

namespace vexmar::base {

// Levenshtein distance between `a` and `b`: single-byte insertions, deletions and
// substitutions, each costing 1.
std::size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace vexmar::base
