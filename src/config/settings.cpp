#include "config/settings.hpp"

#include <cstdlib>
#include <unordered_map>

namespace vexmar::config {

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The variable's text, or null when it is unset or empty (empty counts as unset).
const char* envValue(std::string_view key) {
  const char* value = std::getenv(EnvKey(key).c_str());
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// Drops entries whose key repeats an earlier one, moving the later value into its place.
void mergeRepeatedKeys(NodeMap& map) {
  std::unordered_map<std::string, std::size_t> first;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < map.size(); ++i) {
    auto [it, fresh] = first.emplace(map[i].first, kept);
    if (fresh) {
      if (kept != i) map[kept] = std::move(map[i]);
      ++kept;
    } else {
      map[it->second].second = std::move(map[i].second);
    }
  }
  map.resize(kept);
}

std::string joinKey(std::string_view parent, std::string_view key) {
  if (parent.empty()) return std::string(key);
  std::string path(parent);
  path += '.';
  path += key;
  return path;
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

// Moves entries with a dotted key ("ai.enable") under their parent keys.
void nestDottedKeys(NodeMap& map) {
  bool anyDotted = false;
  for (const auto& entry : map) anyDotted = anyDotted || entry.first.find('.') != std::string::npos;
  if (!anyDotted) return;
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
}

// True when the variable of a key above `keyPath` is set: such a key has no value.
bool shadowedByParent(std::string_view keyPath) {
  for (std::size_t dot = keyPath.find('.'); dot != std::string_view::npos;
       dot = keyPath.find('.', dot + 1)) {
    if (envValue(keyPath.substr(0, dot)) != nullptr) return true;
  }
  return false;
}

void resolveMap(NodeMap& map, const std::string& path, EnvOverrides env) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < map.size(); ++i) {
    auto& [key, value] = map[i];
    std::string keyPath = joinKey(path, key);
    bool keep = true;
    if (value.IsMap()) {
      resolveMap(value.map(), keyPath, env);
      keep = !value.map().empty();
    } else if (env == EnvOverrides::Off) {
      keep = !value.IsNull();
    } else if (const char* text = envValue(keyPath)) {
      value = Node(std::string(text));
    } else {
      // A set variable of a parent key leaves the keys below it without a value.
      keep = !value.IsNull() && !shadowedByParent(keyPath);
    }
    if (!keep) continue;
    if (kept != i) map[kept] = std::move(map[i]);
    ++kept;
  }
  map.resize(kept);
  nestDottedKeys(map);
}

}  // namespace

std::string EnvKey(std::string_view key) {
  std::string name = "APP_";
  name.reserve(name.size() + key.size());
  for (char c : key) name += c == '.' ? '_' : asciiUpper(c);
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
    for (char& c : key) {
      char lower = asciiLower(c);
      changed = changed || lower != c;
      c = lower;
    }
    LowerCaseKeys(value);
  }
  // Keys that were distinct can only coincide when some letter changed.
  if (changed) mergeRepeatedKeys(node.map());
}

void ResolveLeaves(Node& root, EnvOverrides env) { resolveMap(root.map(), std::string(), env); }

}  // namespace vexmar::config
