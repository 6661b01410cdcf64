// A configuration the writer emits must read back as the same record. Texts are valid UTF-8
// only: the writer spells a stray byte as an escape that reads back as a different character.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config.hpp"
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

vexmar::config::Config config(FuzzedDataProvider& in) {
  vexmar::config::Config c;
  c.dir_white_list.regexs = texts(in);
  c.file_white_list.regexs = texts(in);
  c.scan_recurve = in.ConsumeBool();
  c.print_same = in.ConsumeBool();
  c.dirs = texts(in);
  c.output_format = texts(in);
  c.base_image = text(in);
  c.base_nfs_server.url = text(in);
  c.base_nfs_server.remote_dir = text(in);
  c.base_nfs_server.mount_point = text(in);
  c.tmp_dir = text(in);
  c.AI.enable = in.ConsumeBool();
  c.AI.proxy = text(in);
  return c;
}

[[noreturn]] void mismatch(const std::string& yaml, const std::string& why) {
  std::fprintf(stderr, "round trip failed: %s\n--- written ---\n%s--- end ---\n", why.c_str(),
               yaml.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  vexmar::config::Config original = config(in);
  vexmar::base::Result<std::string> yaml = vexmar::config::WriteYaml(original);
  if (!yaml) mismatch("", "writer failed: " + yaml.error().message());
  auto settings = vexmar::config::ParseConfigText(*yaml);
  if (!settings) mismatch(*yaml, settings.error().message());
  auto decoded = vexmar::config::DecodeConfig(std::move(*settings));
  if (!decoded) mismatch(*yaml, decoded.error().message());
  if (!(*decoded == original)) mismatch(*yaml, "record read back differs");
  return 0;
}
