#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/config.hpp"

namespace vexmar::config {

// What a key holds. It decides how a file's value is converted and how the key is written;
// Formats is a list of texts that only the schema narrows to report format names.
enum class KeyKind { Record, Flag, Text, Texts, Formats };

// The report formats an output_format list may name, in the order generate_config adds them.
inline constexpr std::string_view kReportFormats[] = {"html", "json"};

// Whether lsimg needs the key: such a key must be present and, when it holds a text, not empty.
enum class Need { Optional, Required };

// Whether a text value becomes a path or an argument of a host tool: a NUL byte would cut it
// short there, so loading refuses one.
enum class Use { Data, HostWord };

// The field of a record that a key fills; std::monostate for a record key.
using FieldRef = std::variant<std::monostate, bool*, std::string*, std::vector<std::string>*>;
using ConstFieldRef =
    std::variant<std::monostate, const bool*, const std::string*, const std::vector<std::string>*>;

// One key of the configuration file.
struct Key {
  std::string_view name;  // as written in a file, within its record
  int depth = 0;          // 0 at the top, 1 inside the record key before it
  KeyKind kind = KeyKind::Text;
  std::string_view description;  // one line, for the manual page and the schema
  Need need = Need::Optional;
  Use use = Use::Data;
  FieldRef (*field)(Config&) = nullptr;

  ConstFieldRef Field(const Config& config) const;
};

// Every key of Config in field order, each record key followed by its own keys. The decoder,
// the YAML writer, the manual page, the schema and the tests all read this one table.
std::span<const Key> Keys();

// The dotted path of each key of Keys(), at the same index: "base_nfs_server.url".
const std::vector<std::string>& KeyPaths();

}  // namespace vexmar::config
