#include "config/keys.hpp"

#include "config/settings.hpp"

namespace vexmar::config {

namespace {

constexpr Key record(std::string_view name, std::string_view description,
                     Need need = Need::Optional) {
  return {
      .name = name, .depth = 0, .kind = KeyKind::Record, .description = description, .need = need};
}

// The one key of a white list, for each of the two lists.
template <WhiteList Config::*List>
constexpr Key regexs() {
  return {.name = "regexs",
          .depth = 1,
          .kind = KeyKind::Texts,
          .description = "Regular expressions; whatever one of them matches is left out.",
          .field = [](Config& c) -> FieldRef { return &(c.*List).regexs; }};
}

constexpr Key kKeys[] = {
    record("dir_white_list", "Directories left out of the comparison."),
    regexs<&Config::dir_white_list>(),
    record("file_white_list", "Files left out of the comparison."),
    regexs<&Config::file_white_list>(),
    {.name = "scan_recurve",
     .kind = KeyKind::Flag,
     .description = "Whether the directories below each examined path are walked too.",
     .field = [](Config& c) -> FieldRef { return &c.scan_recurve; }},
    {.name = "print_same",
     .kind = KeyKind::Flag,
     .description = "Whether items identical to the base image are reported as well.",
     .field = [](Config& c) -> FieldRef { return &c.print_same; }},
    {.name = "dirs",
     .kind = KeyKind::Texts,
     .description = "The paths to examine.",
     .field = [](Config& c) -> FieldRef { return &c.dirs; }},
    {.name = "output_format",
     .kind = KeyKind::Formats,
     .description = "The report formats to produce: html, json or both.",
     .field = [](Config& c) -> FieldRef { return &c.output_format; }},
    {.name = "base_image",
     .kind = KeyKind::Text,
     .description = "Full name of the base image the host was installed from, as vexmar lsimg "
                    "lists it; unknown when it could not be identified.",
     .field = [](Config& c) -> FieldRef { return &c.base_image; }},
    record("base_nfs_server",
           "The NFS export of the image server that holds one directory per base image.",
           Need::Required),
    {.name = "url",
     .depth = 1,
     .kind = KeyKind::Text,
     .description = "Host name or dotted IPv4 address of the image server.",
     .need = Need::Required,
     .use = Use::HostWord,
     .field = [](Config& c) -> FieldRef { return &c.base_nfs_server.url; }},
    {.name = "remote_dir",
     .depth = 1,
     .kind = KeyKind::Text,
     .description = "The directory the server exports.",
     .need = Need::Required,
     .use = Use::HostWord,
     .field = [](Config& c) -> FieldRef { return &c.base_nfs_server.remote_dir; }},
    {.name = "mount_point",
     .depth = 1,
     .kind = KeyKind::Text,
     .description = "Local directory on which vexmar lsimg mounts the export: a directory of its "
                    "own, removed after the unmount when it is empty.",
     .need = Need::Required,
     .use = Use::HostWord,
     .field = [](Config& c) -> FieldRef { return &c.base_nfs_server.mount_point; }},
    {.name = "tmp_dir",
     .kind = KeyKind::Text,
     .description = "Directory that vexmar lsimg removes, with everything below it, on every "
                    "run; empty for none. It must never hold anything of value.",
     .use = Use::HostWord,
     .field = [](Config& c) -> FieldRef { return &c.tmp_dir; }},
    record("AI", "The AI service."),
    {.name = "enable",
     .depth = 1,
     .kind = KeyKind::Flag,
     .description = "Whether the AI service is used.",
     .field = [](Config& c) -> FieldRef { return &c.AI.enable; }},
    {.name = "proxy",
     .depth = 1,
     .kind = KeyKind::Text,
     .description = "The AI proxy endpoint: host, a colon and a port.",
     .field = [](Config& c) -> FieldRef { return &c.AI.proxy; }},
};

}  // namespace

ConstFieldRef Key::Field(const Config& config) const {
  if (field == nullptr) return std::monostate{};
  // The accessor only takes a field's address; nothing is written through it here.
  FieldRef ref = field(const_cast<Config&>(config));
  return std::visit([](auto pointer) -> ConstFieldRef { return pointer; }, ref);
}

std::span<const Key> Keys() { return kKeys; }

const std::vector<std::string>& KeyPaths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    std::string_view parent;
    for (const Key& key : kKeys) {
      if (key.depth == 0) {
        parent = key.name;
        out.emplace_back(key.name);
      } else {
        out.push_back(JoinKey(parent, key.name));
      }
    }
    return out;
  }();
  return paths;
}

}  // namespace vexmar::config
