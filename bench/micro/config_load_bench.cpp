// Loading a large YAML configuration end to end, against a bare libyaml event parse of the
// same text: the loader should add little to the parser's own cost.
#include <benchmark/benchmark.h>
#include <yaml.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "config/config.hpp"
#include "config/file_source.hpp"

namespace {

// About 3 MB: tens of thousands of entries in the record's lists.
std::string largeConfigText() {
  std::string text = "dir_white_list:\n  regexs:\n";
  char line[128];
  for (int i = 0; i < 20000; ++i) {
    std::snprintf(line, sizeof line, "    - /usr/lib/generated/tree-%06d/sub(/.*)?\n", i);
    text += line;
  }
  text += "dirs:\n";
  for (int i = 0; i < 45000; ++i) {
    std::snprintf(line, sizeof line, "  - /srv/data/area-%06d/files/of/some/depth\n", i);
    text += line;
  }
  text +=
      "scan_recurve: true\nbase_image: img\nbase_nfs_server:\n  url: host\nAI:\n  enable: true\n";
  return text;
}

const std::string& configPath() {
  static const std::string path = [] {
    std::string p = "/tmp/vexmar-config-load-bench.yaml";
    std::ofstream(p, std::ios::binary) << largeConfigText();
    return p;
  }();
  return path;
}

void BM_LoadConfigFile(benchmark::State& state) {
  const std::string& path = configPath();
  for (auto _ : state) {
    auto loaded = vexmar::config::LoadConfigFile(path);
    if (!loaded) state.SkipWithError(loaded.error().message().c_str());
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_LoadConfigFile)->Unit(benchmark::kMillisecond);

// Reading the file and walking libyaml's events, building nothing.
void BM_BareLibyamlEvents(benchmark::State& state) {
  const std::string& path = configPath();
  for (auto _ : state) {
    auto text = vexmar::config::ReadConfigFileText(path);
    yaml_parser_t parser;
    yaml_parser_initialize(&parser);
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text->data()),
                                 text->size());
    bool done = false;
    while (!done) {
      yaml_event_t event;
      if (!yaml_parser_parse(&parser, &event)) break;
      done = event.type == YAML_STREAM_END_EVENT;
      yaml_event_delete(&event);
    }
    yaml_parser_delete(&parser);
  }
}
BENCHMARK(BM_BareLibyamlEvents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
