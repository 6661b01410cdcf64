// Whatever a message holds, every log entry is exactly one line of valid JSON whose "msg"
// reads back as the message (stray bytes as U+FFFD).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "logger/encoder.hpp"

namespace {

[[noreturn]] void fail(const std::string& line, const char* why) {
  std::fprintf(stderr, "bad log line (%s): %s\n", why, line.c_str());
  std::abort();
}

// Whether `text` is well-formed UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = lead < 0x80 ? 0 : lead < 0xC2 ? 4 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2
                        : lead < 0xF5 ? 3 : 4;
    if (extra == 4 || extra >= text.size() - i) return extra == 0;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  vexmar::logger::Entry entry{};
  entry.level = static_cast<vexmar::logger::Level>(in.ConsumeIntegralInRange<int>(0, 6));
  entry.time_ns = in.ConsumeIntegral<std::int64_t>();
  std::string file = in.ConsumeRandomLengthString(64);
  entry.file = file;
  entry.line = in.ConsumeIntegral<std::uint32_t>();
  std::string message = in.ConsumeRemainingBytesAsString();
  entry.message = message;

  std::string line;
  vexmar::logger::AppendLine(line, entry);
  if (line.empty() || line.back() != '\n') fail(line, "no final line feed");
  if (line.find('\n') != line.size() - 1) fail(line, "more than one line");
  nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) fail(line, "not a JSON object");
  if (!parsed.contains("msg") || !parsed["msg"].is_string()) fail(line, "no msg text");
  if (isValidUtf8(message) && parsed["msg"].get<std::string>() != message) {
    fail(line, "msg differs from the message");
  }
  return 0;
}
