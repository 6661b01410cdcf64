// A configuration the writer emits must read back as the same record; a record holding bytes
// that are not UTF-8, which no YAML document can carry, must be refused by the writer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/utf8.hpp"
#include "config/config.hpp"
#include "config/keys.hpp"
#include "config/yaml_writer.hpp"

namespace {

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Mostly ASCII, so YAML's own syntax characters come up often; now and then any scalar value.
std::string text(FuzzedDataProvider& in) {
  std::string out;
  std::size_t length = in.ConsumeIntegralInRange<std::size_t>(0, 24);
  for (std::size_t i = 0; i < length && in.remaining_bytes() > 0; ++i) {
    std::uint8_t pick = in.ConsumeIntegral<std::uint8_t>();
    if (pick == 0xEF) {
      out += static_cast<char>(in.ConsumeIntegral<std::uint8_t>());  // any byte, UTF-8 or not
      continue;
    }
    if (pick < 0xF0) {
      out += static_cast<char>(pick & 0x7F);
      continue;
    }
    char32_t cp = in.ConsumeIntegralInRange<char32_t>(0x80, 0x10FFFF);
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // surrogates are not characters
    appendUtf8(out, cp);
  }
  return out;
}

std::vector<std::string> texts(FuzzedDataProvider& in) {
  std::vector<std::string> out(in.ConsumeIntegralInRange<std::size_t>(0, 4));
  for (std::string& item : out) item = text(in);
  return out;
}

// Every field the key table names, so a key added there is fuzzed too.
vexmar::config::Config config(FuzzedDataProvider& in) {
  vexmar::config::Config c;
  for (const vexmar::config::Key& key : vexmar::config::Keys()) {
    if (key.field == nullptr) continue;
    std::visit(
        [&in](auto field) {
          using Field = decltype(field);
          if constexpr (std::is_same_v<Field, bool*>) *field = in.ConsumeBool();
          if constexpr (std::is_same_v<Field, std::string*>) *field = text(in);
          if constexpr (std::is_same_v<Field, std::vector<std::string>*>) *field = texts(in);
        },
        key.field(c));
  }
  return c;
}

[[noreturn]] void mismatch(const std::string& yaml, const std::string& why) {
  std::fprintf(stderr, "round trip failed: %s\n--- written ---\n%s--- end ---\n", why.c_str(),
               yaml.c_str());
  std::abort();
}

bool isUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t rune = 0;
    std::size_t len = vexmar::base::DecodeUtf8(std::string_view(text).substr(i), rune);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

bool allUtf8(const vexmar::config::Config& c) {
  bool all = true;
  for (const vexmar::config::Key& key : vexmar::config::Keys()) {
    std::visit(
        [&all](auto field) {
          using Field = decltype(field);
          if constexpr (std::is_same_v<Field, const std::string*>) all = all && isUtf8(*field);
          if constexpr (std::is_same_v<Field, const std::vector<std::string>*>) {
            for (const std::string& item : *field) all = all && isUtf8(item);
          }
        },
        key.Field(c));
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  vexmar::config::Config original = config(in);
  vexmar::base::Result<std::string> yaml = vexmar::config::WriteYaml(original);
  if (!allUtf8(original)) {
    if (yaml) mismatch(*yaml, "writer accepted a text that is not UTF-8");
    return 0;
  }
  if (!yaml) mismatch("", "writer failed: " + yaml.error().message());
  auto settings = vexmar::config::ParseConfigText(*yaml);
  if (!settings) mismatch(*yaml, settings.error().message());
  auto decoded = vexmar::config::DecodeConfig(std::move(*settings));
  if (!decoded) mismatch(*yaml, decoded.error().message());
  if (!(*decoded == original)) mismatch(*yaml, "record read back differs");
  return 0;
}
