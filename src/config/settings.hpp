#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "config/node.hpp"

namespace vexmar::config {

// Whether the leaf values of a parsed file may be replaced from APP_ environment variables.
enum class EnvOverrides { Off, On };

// The dotted key of `key` below the key `parent` ("ai" and "enable" give "ai.enable"); `key`
// alone at the top level, where `parent` is empty.
std::string JoinKey(std::string_view parent, std::string_view key);

// The variable that overrides `key`: "APP_" and the key upper-cased, "." turned into "_".
std::string EnvKey(std::string_view key);

// Lower-cases every key of `node` at every level, mappings inside lists included. Of keys
// that then coincide, the later one's value wins, kept in the place of the first.
void LowerCaseKeys(Node& node);

// Turns a parsed, lower-cased mapping into the settings to decode: each leaf (a key holding
// a list, scalar or null) takes its value from the environment when `env` is On, else from
// the file; leaves without a value and mappings left empty are dropped; dotted keys such
// as "ai.enable" are nested under their parents. Fails on a dotted key that would nest
// deeper than kMaxDepth levels.
base::Result<void> ResolveLeaves(Node& root, EnvOverrides env);

}  // namespace vexmar::config
