#include "config/config.hpp"

#include <memory>
#include <new>
#include <mutex>
#include <optional>
#include <variant>

#include "base/format.hpp"
#include "config/file_source.hpp"
#include "config/keys.hpp"
#include "config/parsers.hpp"
#include "config/settings.hpp"

namespace vexmar::config {

namespace {

// The reader's defaults: the configuration name looked for when no path is given, and the
// directories searched for it (none).
constexpr char kDefaultConfigName[] = "config";
constexpr char kSearchedDirs[] = "[]";

std::unique_ptr<const Config> conf;
std::optional<base::Error> initErr;
std::once_flag once;

enum class Format { Yaml, Json, Toml, Dotenv, NoParser, Unsupported };

// The text after the last "." of the last path element; empty when there is none.
std::string_view fileType(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

Format formatOf(std::string_view type) {
  struct Entry {
    std::string_view type;
    Format format;
  };
  static constexpr Entry kTypes[] = {
      {"json", Format::Json},           {"toml", Format::Toml},       {"yaml", Format::Yaml},
      {"yml", Format::Yaml},            {"properties", Format::NoParser},
      {"props", Format::NoParser},      {"prop", Format::NoParser},   {"hcl", Format::NoParser},
      {"tfvars", Format::NoParser},     {"dotenv", Format::Dotenv},   {"env", Format::Dotenv},
      {"ini", Format::NoParser},
  };
  for (const Entry& entry : kTypes) {
    if (entry.type == type) return entry.format;
  }
  return Format::Unsupported;
}

base::Result<Node> parseByFormat(Format format, std::string_view text) {
  switch (format) {
    case Format::Yaml: return ParseYaml(text);
    case Format::Json: return ParseJson(text);
    case Format::Toml: return ParseToml(text);
    case Format::Dotenv: return ParseDotenv(text);
    default: return base::Error("decoder not found for this format");
  }
}

base::Error parseError(const base::Error& cause) {
  return base::Errorf("While parsing config: %w", cause);
}

// Values that become paths or arguments of host tools: a NUL byte would silently cut them
// short ("/srv/keep\0-tmp" removing /srv/keep), so such a value is refused.
base::Result<void> checkNoNul(const Config& config) {
  for (std::size_t i = 0; i < Keys().size(); ++i) {
    if (Keys()[i].use != Use::HostWord) continue;
    ConstFieldRef field = Keys()[i].Field(config);
    const auto* text = std::get_if<const std::string*>(&field);
    if (text != nullptr && (*text)->find('\0') != std::string::npos) {
      return base::Error(base::Sprintf("%s: contains a NUL byte", KeyPaths()[i]));
    }
  }
  return {};
}

base::Result<Config> loadFile(const std::string& path) {
  if (path.empty()) {
    return base::Error(base::Sprintf("Config File %q Not Found in %q", kDefaultConfigName,
                                     kSearchedDirs));
  }
  // The type is checked before the file is touched.
  std::string_view type = fileType(path);
  Format format = formatOf(type);
  if (format == Format::Unsupported) {
    return base::Error(base::Sprintf("Unsupported Config Type %q", type));
  }
  auto text = ReadConfigFileText(path);
  if (!text) return text.error();
  auto tree = parseByFormat(format, *text);
  if (!tree) return parseError(tree.error());
  text->clear();
  text->shrink_to_fit();
  LowerCaseKeys(*tree);
  if (auto resolved = ResolveLeaves(*tree, EnvOverrides::On); !resolved) {
    return parseError(resolved.error());
  }
  auto config = DecodeConfig(std::move(*tree));
  if (!config) return config;
  if (auto checked = checkNoNul(*config); !checked) return checked.error();
  return config;
}

}  // namespace

const Config* Conf() { return conf.get(); }

base::Result<Config> LoadConfigFile(const std::string& path) {
  // The readers bound their memory; this is the net below them, so that no input can end
  // the process for want of memory.
  try {
    return loadFile(path);
  } catch (const std::bad_alloc&) {
    return base::Error("out of memory");
  }
}

base::Result<void> LoadConfig(const std::string& path) {
  std::call_once(once, [&path] {
    auto loaded = LoadConfigFile(path);
    if (loaded) {
      conf = std::make_unique<const Config>(std::move(*loaded));
    } else {
      initErr = loaded.error();
    }
  });
  if (initErr) return *initErr;
  return {};
}

base::Result<Node> ParseConfigText(std::string_view yaml) {
  try {
    auto tree = ParseYaml(yaml);
    if (!tree) return parseError(tree.error());
    LowerCaseKeys(*tree);
    if (auto resolved = ResolveLeaves(*tree, EnvOverrides::Off); !resolved) {
      return parseError(resolved.error());
    }
    return std::move(*tree);
  } catch (const std::bad_alloc&) {
    return parseError(base::Error("out of memory"));
  }
}

}  // namespace vexmar::config
