/*
 * Tests the YAML writer: YamlText picks, per string, a plain, single-quoted, double-quoted or
 * literal block form, and WriteYaml renders a whole Config in key-table order. Round trips run
 * WriteYaml, then ParseConfigText and DecodeConfig, and demand an equal record back.
 * RecordGenerator fills every field the key table names from a seeded generator, so a failing run
 * repeats exactly. asJson renders the same records as JSON, so an external PyYAML process can
 * check that a second reader loads each written file to the same values.
 */
#include "config/yaml_writer.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "config/keys.hpp"
#include "config/parsers.hpp"
#include "support/temp_dir_test.hpp"

// posix_spawnp takes the environment explicitly; passing environ gives the Python child the test's
// own environment, including the path used to find python3.
extern char** environ;

namespace vexmar::config {
namespace {

// Plain form is used when the text reads back unchanged; double quotes when it would read as null,
// a boolean, a number or a merge key, or needs escapes; single quotes when its first or
// surrounding characters are YAML syntax, with an inner ' doubled; literal blocks for multi-line
// texts. "yes", "y" and "Off" are quoted even though ResolvePlain reads them as texts, so that
// readers following older rules, like the PyYAML check below, load the same text.
TEST(YamlText, ChoosesTheFormThatReadsBackUnchanged) {
  struct Case {
    std::string text;
    std::string want;
  };
  // Block indicators: "|-" drops the final break, "|" keeps one, "|+" keeps all; an explicit 2
  // appears when the first line starts with a blank or is empty, as in " a\nb" and "\n", where the
  // indentation could not be inferred.
  const Case cases[] = {
      // plain
      {"/usr/lib/modules(/.*)?", "/usr/lib/modules(/.*)?"},
      {".*\\.log$", ".*\\.log$"},
      {"/proc/sys/net/ipv[46]/conf/eth(/.*)?", "/proc/sys/net/ipv[46]/conf/eth(/.*)?"},
      {"192.0.2.10:50066", "192.0.2.10:50066"},
      {"unknown", "unknown"},
      {"a#b", "a#b"}, {"-a", "-a"}, {"key:value", "key:value"}, {"1.2.3", "1.2.3"},
      {"中文 text", "中文 text"}, {"nULL", "nULL"}, {"a, b", "a, b"},
      // double quotes: would read back as another kind of value
      {"", "\"\""}, {"~", "\"~\""},
      {"null", "\"null\""}, {"Null", "\"Null\""}, {"true", "\"true\""},
      {"FALSE", "\"FALSE\""}, {"y", "\"y\""},
      {"N", "\"N\""}, {"yes", "\"yes\""}, {"Off", "\"Off\""},
      {"12", "\"12\""}, {"-3", "\"-3\""}, {"0x1F", "\"0x1F\""}, {"0o17", "\"0o17\""},
      {"0b101", "\"0b101\""}, {"1_000", "\"1_000\""}, {"4.2", "\"4.2\""}, {"1e3", "\"1e3\""},
      {".inf", "\".inf\""}, {"-.Inf", "\"-.Inf\""}, {".nan", "\".nan\""}, {"1:30", "\"1:30\""},
      {"0755", "\"0755\""}, {"2001-12-14", "\"2001-12-14\""},
      // base 60 beyond 64 bits: only the older rules still read these as numbers
      {"99999999999999999999:30", "\"99999999999999999999:30\""},
      {"99999999999999999999:30.5", "\"99999999999999999999:30.5\""},
      {"2001-12-14t21:59:43.10-05:00", "\"2001-12-14t21:59:43.10-05:00\""},
      {"<<", "\"<<\""}, {"=", "\"=\""},
      // double quotes with escapes
      {"a\tb", "\"a\\tb\""}, {"a\rb", "\"a\\rb\""}, {std::string("a\0b", 3), "\"a\\0b\""},
      {"\x01", "\"\\x01\""}, {"\x7f", "\"\\x7f\""}, {"\xc2\x85", "\"\\N\""},
      {"\xe2\x80\xa8", "\"\\L\""}, {"\xef\xbb\xbf" "a", "\"\\ufeffa\""},
      {"bad \xff byte", "\"bad \\ufffd byte\""}, {"say \"hi\"\\", "say \"hi\"\\"},
      {"a\n\tb", "\"a\\n\\tb\""}, {"trailing \nbreak", "\"trailing \\nbreak\""},
      {"ends in blank\n ", "\"ends in blank\\n \""},
      // single quotes: syntax forbids plain
      {"!tag", "'!tag'"}, {"#x", "'#x'"}, {"%x", "'%x'"}, {"&a", "'&a'"}, {"'q'", "'''q'''"},
      {"*a", "'*a'"}, {",a", "',a'"}, {">a", "'>a'"},
      {"@a", "'@a'"}, {"[a", "'[a'"}, {"]a", "']a'"},
      {"`a", "'`a'"}, {"{a", "'{a'"}, {"}a", "'}a'"},
      {"|a", "'|a'"}, {"-", "'-'"}, {"- a", "'- a'"},
      {"?", "'?'"}, {"? a", "'? a'"}, {":", "':'"}, {": a", "': a'"}, {"---x", "'---x'"},
      {"...", "'...'"}, {"a: b", "'a: b'"}, {"a #b", "'a #b'"}, {"a:", "'a:'"}, {" a", "' a'"},
      {"a ", "'a '"}, {"it's: x", "'it''s: x'"},
      // literal blocks
      {"a\nb", "|-\n    a\n    b"}, {"a\n", "|\n    a"}, {"a\n\n", "|+\n    a\n"},
      {"a\n\nb", "|-\n    a\n\n    b"}, {" a\nb", "|2-\n     a\n    b"}, {"\n", "|2+\n"},
      {"x: y\n#z", "|-\n    x: y\n    #z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(YamlText(c.text, 2), c.want);
  }
}

// A record that leaves file_white_list, print_same, dirs and tmp_dir at their defaults, so the
// output shows how empty and false values are written.
Config sampleConfig() {
  Config config;
  config.dir_white_list.regexs = {".*/cache(/.*)?"};
  config.scan_recurve = true;
  config.output_format = {"html", "json"};
  config.base_image = "unknown";
  config.base_nfs_server = {"192.0.2.10", "/data/mount", "/mnt/p/"};
  config.AI = {true, "192.0.2.10:50066"};
  return config;
}

// Empty lists come out as [] and the empty tmp_dir as "" because an empty plain value would read
// back as null; AI comes last, which the final check of RandomRecordsReadBackUnchanged relies on.
TEST(WriteYaml, WritesEveryFieldInOrder) {
  auto written = WriteYaml(sampleConfig());
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written,
            "dir_white_list:\n"
            "  regexs:\n"
            "    - .*/cache(/.*)?\n"
            "file_white_list:\n"
            "  regexs: []\n"
            "scan_recurve: true\n"
            "print_same: false\n"
            "dirs: []\n"
            "output_format:\n"
            "  - html\n"
            "  - json\n"
            "base_image: unknown\n"
            "base_nfs_server:\n"
            "  url: 192.0.2.10\n"
            "  remote_dir: /data/mount\n"
            "  mount_point: /mnt/p/\n"
            "tmp_dir: \"\"\n"
            "AI:\n"
            "  enable: true\n"
            "  proxy: 192.0.2.10:50066\n");
}

// Each case breaks one field, top-level, inside a list or nested in a record, and the message must
// give that field's dotted path.
TEST(WriteYaml, RefusesTextsThatAreNotUtf8AndKeepsReplacementCharacters) {
  struct Case {
    const char* field;
    std::function<void(Config&)> set;
  };
  const Case cases[] = {
      {"base_image", [](Config& c) { c.base_image = "Halvora-Server-4.2-\xff"; }},
      {"dirs", [](Config& c) { c.dirs = {"/ok", "/bad\xc0\xaf"}; }},
      {"base_nfs_server.mount_point",
       [](Config& c) { c.base_nfs_server.mount_point = "\xed\xa0\x80"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Config config = sampleConfig();
    c.set(config);
    auto written = WriteYaml(config);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message(),
              std::string("yaml: ") + c.field + ": text is not valid UTF-8");
  }
  // The name cleaned of such bytes is written and reads back as the same record.
  Config config = sampleConfig();
  // U+FFFD is valid UTF-8, so a name already cleaned of bad bytes is written plain and decodes to
  // an equal Config.
  config.base_image = "Halvora-Server-4.2-\uFFFD\uFFFDx";
  auto written = WriteYaml(config);
  ASSERT_TRUE(written.has_value()) << written.error().message();
  EXPECT_NE(written->find("base_image: Halvora-Server-4.2-\uFFFD\uFFFDx\n"), std::string::npos);
  auto settings = ParseConfigText(*written);
  ASSERT_TRUE(settings.has_value()) << settings.error().message();
  auto decoded = DecodeConfig(std::move(*settings));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
  EXPECT_EQ(*decoded, config);
}

// Texts built from pieces that stress quoting: YAML indicators, words of other kinds,
// numbers, blanks at the ends, breaks and non-ASCII.
class RecordGenerator {
 public:
  // A seeded mt19937 yields the same record sequence for the same seed, so a failure can be
  // reproduced.
  explicit RecordGenerator(unsigned seed) : rng_(seed) {}

  // Every field the key table names, so a key added there is exercised here too.
  Config Next() {
    Config c;
    for (const Key& key : Keys()) {
      if (key.field == nullptr) continue;
      // The visitor receives a pointer to the field; each if constexpr fills one of the three
      // field types, and any other alternative of the variant leaves the field at its default.
      std::visit(
          [this](auto field) {
            if constexpr (std::is_same_v<decltype(field), bool*>) *field = coin();
            if constexpr (std::is_same_v<decltype(field), std::string*>) *field = text();
            if constexpr (std::is_same_v<decltype(field), std::vector<std::string>*>) {
              *field = texts();
            }
          },
          key.field(c));
    }
    return c;
  }

 private:
  bool coin() { return rng_() % 2 == 0; }
  // Joins 0 to 4 random pieces, so empty texts and single syntax characters occur as well as long
  // mixtures.
  std::string text() {
    static const std::vector<std::string> kPieces = {
        "", " ", "  ", "\t", "\n", "\n\n", ":", ": ", " #", "#", "- ", "-", "? ", "?", "---", "...",
        "'", "\"", "\\", "yes", "No", "on", "y", "null", "~", "true", "False", "1", "-2", "0x1F",
        "0o7", "0b1", "1_0", "1:30", "4.2", "1e3", ".inf", ".NaN", "2001-12-14", "é", "中文", "😀",
        "a", "word", "/usr/bin", "[", "]", "{", "}", "|", ">", "!", "&", "*", "%", "@", "`", ",",
        "<<", "=", "\r", "\x01", "\x7f", "\xc2\x85", "\xe2\x80\xa8", "\xef\xbb\xbf", "\xc2\xa0"};
    std::string out;
    for (unsigned n = rng_() % 5; n > 0; --n) out += kPieces[rng_() % kPieces.size()];
    return out;
  }
  std::vector<std::string> texts() {
    // Lists of 0 to 3 items, covering the empty list.
    std::vector<std::string> out(rng_() % 4);
    for (std::string& item : out) item = text();
    return out;
  }

  std::mt19937 rng_;
};

// Each of 3000 records must parse, decode to an equal Config and end with a line break.
TEST(WriteYaml, RandomRecordsReadBackUnchanged) {
  RecordGenerator generator(20240611);
  for (int i = 0; i < 3000; ++i) {
    Config config = generator.Next();
    auto written = WriteYaml(config);
    ASSERT_TRUE(written.has_value());
    auto settings = ParseConfigText(*written);
    ASSERT_TRUE(settings.has_value()) << settings.error().message() << "\n" << *written;
    auto decoded = DecodeConfig(std::move(*settings));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    ASSERT_EQ(*decoded, config) << *written;
    ASSERT_EQ(written->back(), '\n');
    // Output may end in two breaks only when AI.proxy, the last field written, holds a line break
    // itself, as a kept-break literal block would show.
    ASSERT_FALSE(written->ends_with("\n\n") && config.AI.proxy.find('\n') == std::string::npos);
  }
}

// Mirrors the key table as JSON: a Record key opens a nested object at the top level and each
// later key of depth above zero goes into the most recent one, so the table must list a record
// before its keys.
nlohmann::json asJson(const Config& c) {
  nlohmann::json out = nlohmann::json::object();
  nlohmann::json* record = nullptr;
  for (const Key& key : Keys()) {
    nlohmann::json& scope = key.depth == 0 ? out : *record;
    std::string name(key.name);
    if (key.kind == KeyKind::Record) {
      out[name] = nlohmann::json::object();
      record = &out[name];
      continue;
    }
    std::visit(
        [&](auto field) {
          // Alternatives holding no field (std::monostate) write nothing.
          if constexpr (!std::is_same_v<decltype(field), std::monostate>) scope[name] = *field;
        },
        key.Field(c));
  }
  return out;
}

// Loads each NNN.yaml with PyYAML and compares it with NNN.json; 125 when PyYAML is missing.
constexpr char kPyYamlCheck[] = R"(
import json, os, sys
try:
    import yaml
except ImportError:
    sys.exit(125)
d = sys.argv[1]
bad = 0
for name in sorted(os.listdir(d)):
    if not name.endswith('.yaml'):
        continue
    with open(os.path.join(d, name), encoding='utf-8') as f:
        got = yaml.safe_load(f)
    with open(os.path.join(d, name[:-5] + '.json'), encoding='utf-8') as f:
        want = json.load(f)
    if got != want:
        bad += 1
        print(name, repr(got), repr(want))
sys.exit(1 if bad else 0)
)";

using PyYamlTest = testing::TempDirTest;

TEST_F(PyYamlTest, AnotherReaderReadsTheSameRecords) {
  RecordGenerator generator(7);
  for (int i = 0; i < 500; ++i) {
    Config config = generator.Next();
    auto written = WriteYaml(config);
    ASSERT_TRUE(written.has_value());
    // Names run from 1000 to 1499, all four digits long, so sorted order is numeric order and each
    // .yaml file has a .json file with the same stem.
    std::string base = std::to_string(1000 + i);
    WriteFile(base + ".yaml", *written);
    WriteFile(base + ".json", asJson(config).dump());
  }
  std::string dirText = dir();
  // posix_spawnp takes char* arguments, hence the casts; the list must end with nullptr.
  std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>("-c"),
                             const_cast<char*>(kPyYamlCheck), dirText.data(), nullptr};
  pid_t pid = 0;
  // A failed spawn, as when python3 is not on the path, skips the test instead of failing it.
  if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
    GTEST_SKIP() << "python3 is not available";
  }
  int status = 0;
  // Retries waitpid when a signal interrupts it, so status is read only after the child has ended.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // 125 is the exit the script uses when it cannot import yaml; 1 means at least one file loaded
  // differently, and the script has printed its name and both values.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 125) GTEST_SKIP() << "PyYAML is not available";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace vexmar::config
