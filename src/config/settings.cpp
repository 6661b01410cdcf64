#include "config/settings.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "base/ascii.hpp"
#include "base/format.hpp"
#include "config/parsers.hpp"

namespace vexmar::config {

namespace {

// The longest variable name in the environment: no longer key can name a set variable, so a
// key of a million dots costs no million lookups.
std::size_t longestEnvName() {
  std::size_t longest = 0;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    longest = std::max(longest, std::string_view(*entry).find('='));
  }
  return longest;
}

// The variable's text, or null when it is unset or empty (empty counts as unset).
const char* envValue(std::string_view key, std::size_t longest) {
  if (key.size() + 4 > longest) return nullptr;
  const char* value = std::getenv(EnvKey(key).c_str());
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// Puts `value` under `key` in `map`; two mappings are merged, anything else replaced.
void putValue(NodeMap& map, std::string key, Node value) {
  for (auto& [name, old] : map) {
    if (name != key) continue;
    if (old.IsMap() && value.IsMap()) {
      for (auto& [childKey, childValue] : value.map()) {
        putValue(old.map(), std::move(childKey), std::move(childValue));
      }
    } else {
      old = std::move(value);
    }
    return;
  }
  map.emplace_back(std::move(key), std::move(value));
}

// Moves entries with a dotted key ("ai.enable") under their parent keys; fails when that would
// nest deeper than kMaxDepth below `depth`.
base::Result<void> nestDottedKeys(NodeMap& map, int depth) {
  bool anyDotted = false;
  for (const auto& entry : map) {
    auto dots = static_cast<std::size_t>(std::count(entry.first.begin(), entry.first.end(), '.'));
    if (dots + static_cast<std::size_t>(depth) >= static_cast<std::size_t>(kMaxDepth)) {
      return base::Error(base::Sprintf("a dotted key nests deeper than %d levels", kMaxDepth));
    }
    anyDotted = anyDotted || dots > 0;
  }
  if (!anyDotted) return {};
  NodeMap nested;
  for (auto& [key, value] : map) {
    std::size_t dot = key.rfind('.');
    while (dot != std::string::npos) {
      NodeMap wrapper;
      wrapper.emplace_back(key.substr(dot + 1), std::move(value));
      value = Node(std::move(wrapper));
      key.resize(dot);
      dot = key.rfind('.');
    }
    putValue(nested, std::move(key), std::move(value));
  }
  map = std::move(nested);
  return {};
}

// True when the variable of a key above `keyPath` is set: such a key has no value.
bool shadowedByParent(std::string_view keyPath, std::size_t longest) {
  for (std::size_t dot = keyPath.find('.'); dot != std::string_view::npos && dot + 4 <= longest;
       dot = keyPath.find('.', dot + 1)) {
    if (envValue(keyPath.substr(0, dot), longest) != nullptr) return true;
  }
  return false;
}

// `longest`: the longest variable name in the environment, 0 without overrides.
base::Result<void> resolveMap(NodeMap& map, const std::string& path, int depth,
                              EnvOverrides env, std::size_t longest) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < map.size(); ++i) {
    auto& [key, value] = map[i];
    std::string keyPath = JoinKey(path, key);
    bool keep = true;
    if (value.IsMap()) {
      if (auto ok = resolveMap(value.map(), keyPath, depth + 1, env, longest); !ok) return ok;
      keep = !value.map().empty();
    } else if (env == EnvOverrides::Off) {
      keep = !value.IsNull();
    } else if (const char* text = envValue(keyPath, longest)) {
      value = Node(std::string(text));
    } else {
      // A set variable of a parent key leaves the keys below it without a value.
      keep = !value.IsNull() && !shadowedByParent(keyPath, longest);
    }
    if (!keep) continue;
    if (kept != i) map[kept] = std::move(map[i]);
    ++kept;
  }
  map.resize(kept);
  return nestDottedKeys(map, depth);
}

}  // namespace

std::string JoinKey(std::string_view parent, std::string_view key) {
  std::string path;
  path.reserve(parent.size() + 1 + key.size());
  path.append(parent);
  if (!path.empty()) path += '.';
  path.append(key);
  return path;
}

std::string EnvKey(std::string_view key) {
  std::string name = "APP_";
  name.reserve(name.size() + key.size());
  for (char c : key) name += c == '.' ? '_' : base::AsciiUpper(c);
  return name;
}

void LowerCaseKeys(Node& node) {
  if (node.kind() == Node::Kind::List) {
    for (Node& item : node.list()) LowerCaseKeys(item);
    return;
  }
  if (!node.IsMap()) return;
  bool changed = false;
  for (auto& [key, value] : node.map()) {
    changed = base::AsciiLowerInPlace(key) || changed;
    LowerCaseKeys(value);
  }
  // Keys that were distinct can only coincide when some letter changed.
  if (changed) MergeRepeatedKeys(node.map());
}

base::Result<void> ResolveLeaves(Node& root, EnvOverrides env) {
  std::size_t longest = env == EnvOverrides::On ? longestEnvName() : 0;
  return resolveMap(root.map(), std::string(), 0, env, longest);
}

}  // namespace vexmar::config
