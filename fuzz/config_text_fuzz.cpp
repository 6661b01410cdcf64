// Configuration text of every format the tool reads: the readers and the decoder must turn any
// bytes into a record or an error, never crash, hang or recurse without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "config/config.hpp"
#include "config/parsers.hpp"

namespace {

using vexmar::config::Node;

vexmar::base::Result<Node> parse(std::uint8_t format, std::string_view text) {
  switch (format % 4) {
    case 0: return vexmar::config::ParseConfigText(text);
    case 1: return vexmar::config::ParseJson(text);
    case 2: return vexmar::config::ParseToml(text);
    default: return vexmar::config::ParseDotenv(text);
  }
}

}  // namespace

// The first byte picks the format, the rest is the file's text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  vexmar::base::Result<Node> settings = parse(data[0], text);
  if (!settings) return 0;
  static_cast<void>(vexmar::config::DecodeConfig(std::move(*settings)));
  return 0;
}
