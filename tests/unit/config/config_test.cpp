#include "config/config.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "support/scoped_env.hpp"
#include "support/temp_dir_test.hpp"

namespace vexmar::config {
namespace {

using LoadConfigFileTest = testing::TempDirTest;

TEST_F(LoadConfigFileTest, FailuresReadAsTheFileSystemAndReaderReportThem) {
  const std::string missing = PathOf("missing.yaml");
  const std::string directory = PathOf("conf.d.yaml");
  ::mkdir(directory.c_str(), 0700);
  const std::string endless = PathOf("zero.yaml");
  ASSERT_EQ(::symlink("/dev/zero", endless.c_str()), 0);
  std::string oversized(9u << 20, '#');
  struct Case {
    std::string path;
    std::string want;
  };
  const Case cases[] = {
      {"", R"(Config File "config" Not Found in "[]")"},
      {PathOf("upper.YAML"), R"(Unsupported Config Type "YAML")"},
      {PathOf("noext"), R"(Unsupported Config Type "")"},
      {PathOf("trailing."), R"(Unsupported Config Type "")"},
      {PathOf("dir.yaml") + "/", R"(Unsupported Config Type "")"},
      {PathOf("x.xml"), R"(Unsupported Config Type "xml")"},
      {missing, "open " + missing + ": no such file or directory"},
      {directory, "read " + directory + ": is a directory"},
      {endless, "read " + endless + ": file too large"},
      {WriteFile("big.yaml", oversized), "read " + PathOf("big.yaml") + ": file too large"},
      {WriteFile("c.ini", "[a]\nb=1\n"), "While parsing config: decoder not found for this format"},
      {WriteFile("c.hcl", "a = 1\n"), "While parsing config: decoder not found for this format"},
      {WriteFile("bad.yaml", "a: 1\nb: 2\nc: d: e\n"),
       "While parsing config: yaml: line 3: mapping values are not allowed in this context"},
      {WriteFile("list.yaml", "- a\n- b\n"),
       "While parsing config: yaml: line 1: the top level must be a mapping, not a list"},
      {WriteFile("bad.json", "{\"a\": }"), ""},
      {WriteFile("bad.toml", "a = \n"), ""},
      {WriteFile("bad.env", "just words\n"),
       "While parsing config: dotenv: line 1: expected KEY=value"},
      {WriteFile("two.yaml", "print_same: maybe\nbase_image: [a, b]\n"),
       "decoding failed due to the following error(s):\n\n"
       "cannot parse 'print_same' as bool: strconv.ParseBool: parsing \"maybe\": invalid syntax\n"
       "'base_image' expected type 'string', got unconvertible type 'slice', value: '[a b]'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto loaded = LoadConfigFile(c.path);
    ASSERT_FALSE(loaded.has_value());
    if (c.want.empty()) {
      EXPECT_TRUE(loaded.error().message().starts_with("While parsing config: "))
          << loaded.error().message();
    } else {
      EXPECT_EQ(loaded.error().message(), c.want);
    }
  }
}

TEST_F(LoadConfigFileTest, SpecialFilesReadWithoutWaiting) {
  const std::string fifo = PathOf("pipe.yaml");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string null = PathOf("null.yaml");
  ASSERT_EQ(::symlink("/dev/null", null.c_str()), 0);
  for (const std::string& path : {fifo, null}) {
    SCOPED_TRACE(path);
    auto loaded = LoadConfigFile(path);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(*loaded, Config{});
  }
}

TEST_F(LoadConfigFileTest, NumbersBecomeExactTexts) {
  struct Case {
    const char* spelling;
    const char* want;
  };
  const Case cases[] = {
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"9223372036854775808", "9223372036854775808"},
      {"-9223372036854775809", "-9223372036854775809"},
      {"18446744073709551615", "18446744073709551615"},
      {"12345678901234567890", "12345678901234567890"},
      {"18446744073709551616", "18446744073709551616"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"0.1", "0.1"},
      {"4.2", "4.2"},
      {"-2.5", "-2.5"},
      {"1e23", "100000000000000000000000"},
      {"1.5e-7", "0.00000015"},
      {"-1E3", "-1000"},
      {"12345678901234567.0", "12345678901234568"},
  };
  for (const Case& c : cases) {
    const bool real = std::string_view(c.spelling).find_first_of(".eE") != std::string_view::npos;
    const std::pair<std::string, std::string> files[] = {
        {"n.yaml", std::string("tmp_dir: ") + c.spelling + "\n"},
        {"n.json", std::string("{\"tmp_dir\": ") + c.spelling + "}"},
        // TOML integers stop at 64 bits; its reals are checked.
        {"n.toml", real ? std::string("tmp_dir = ") + c.spelling + "\n" : ""},
    };
    for (const auto& [name, content] : files) {
      if (content.empty()) continue;
      SCOPED_TRACE(name + ": " + c.spelling);
      auto loaded = LoadConfigFile(WriteFile(name, content));
      ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
      EXPECT_EQ(loaded->tmp_dir, c.want);
    }
  }
}

TEST_F(LoadConfigFileTest, ANulByteInAPathValueIsRefused) {
  struct Case {
    const char* content;
    const char* want;
  };
  const Case cases[] = {
      {"tmp_dir: \"/srv/keep\\0-vexmar-tmp\"\n", "tmp_dir: contains a NUL byte"},
      {"base_nfs_server:\n  mount_point: \"/mnt/a\\0b\"\n",
       "base_nfs_server.mount_point: contains a NUL byte"},
      {"base_nfs_server:\n  url: \"host\\0-o\"\n", "base_nfs_server.url: contains a NUL byte"},
      {"base_nfs_server:\n  remote_dir: \"/d\\0\"\n",
       "base_nfs_server.remote_dir: contains a NUL byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    auto loaded = LoadConfigFile(WriteFile("c.yaml", c.content));
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().message(), c.want);
  }
  auto json = LoadConfigFile(WriteFile("c.json", R"({"tmp_dir": "/srv/keep\u0000x"})"));
  ASSERT_FALSE(json.has_value());
  EXPECT_EQ(json.error().message(), "tmp_dir: contains a NUL byte");
  // Fields that reach no path may hold one.
  auto image = LoadConfigFile(WriteFile("i.yaml", "base_image: \"a\\0b\"\n"));
  ASSERT_TRUE(image.has_value()) << image.error().message();
  EXPECT_EQ(image->base_image, std::string("a\0b", 3));
}

TEST_F(LoadConfigFileTest, LargeTreesFailWithinTheMemoryBound) {
  std::string flow = "dirs: [";
  for (int i = 0; i < 1500000; ++i) flow += "a,";
  flow += "a]\n";
  std::string json = "{\"dirs\": [";
  for (int i = 0; i < 1500000; ++i) json += "0,";
  json += "0]}";
  std::string dotenv;
  for (int i = 0; i < 800000; ++i) {
    dotenv += 'k';
    dotenv += std::to_string(i);
    dotenv += "=v\n";
  }
  struct Case {
    const char* name;
    const std::string& content;
    const char* want;
  };
  const Case cases[] = {
      {"flow.yaml", flow,
       "While parsing config: yaml: document too large: its values take more than 32 MiB"},
      {"big.json", json,
       "While parsing config: json: document too large: its values take more than 32 MiB"},
      {"big.env", dotenv,
       "While parsing config: dotenv: document too large: its values take more than 32 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = LoadConfigFile(WriteFile(c.name, c.content));
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().message(), c.want);
  }
}

TEST_F(LoadConfigFileTest, ManyWrongValuesMakeAShortError) {
  // A huge value is cut in its message.
  auto list = LoadConfigFile(WriteFile("l.yaml", "tmp_dir: [" + std::string(100000, 'x') + "]\n"));
  ASSERT_FALSE(list.has_value());
  std::string want =
      "decoding failed due to the following error(s):\n\n'tmp_dir' expected type 'string', "
      "got unconvertible type 'slice', value: '[";
  want.append(199, 'x');
  want += "...'";
  EXPECT_EQ(list.error().message(), want);
  // A long list of lists where texts belong: the first faults, then a count of the rest.
  std::string content = "dirs: [";
  for (int i = 0; i < 1000; ++i) content += "[a],";
  content += "[a]]\n";
  auto loaded = LoadConfigFile(WriteFile("c.yaml", content));
  ASSERT_FALSE(loaded.has_value());
  const std::string& message = loaded.error().message();
  EXPECT_NE(message.find("\n'dirs[99]' expected type 'string'"), std::string::npos);
  EXPECT_EQ(message.find("'dirs[100]'"), std::string::npos);
  EXPECT_TRUE(message.ends_with("'[a]'\n(901 more errors not listed)")) << message;
}

TEST_F(LoadConfigFileTest, DottedKeysNestAtMostAsDeepAsTheReaders) {
  std::string key = "a";
  for (int i = 0; i < 200000; ++i) key += ".a";
  auto started = std::chrono::steady_clock::now();
  auto loaded = LoadConfigFile(WriteFile("c.json", "{\"" + key + "\": 1}"));
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().message(),
            "While parsing config: a dotted key nests deeper than 1000 levels");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(LoadConfigFileTest, EachFormatFillsTheRecord) {
  Config want;
  want.dirs = {"/etc", "/usr"};
  want.base_image = "img";
  want.base_nfs_server.url = "srv";
  want.AI.enable = true;
  want.scan_recurve = true;
  const std::pair<const char*, const char*> files[] = {
      {"c.yaml",
       "dirs: [/etc, /usr]\nbase_image: img\nbase_nfs_server:\n  url: srv\nAI:\n  enable: true\n"
       "scan_recurve: 1\n"},
      {"c.yml",
       "Dirs: /etc,/usr\nBASE_IMAGE: img\nbase_nfs_server: {URL: srv}\nai: {enable: t}\n"
       "scan_recurve: 2.5\n"},
      {"c.json",
       R"({"dirs": ["/etc", "/usr"], "base_image": "img", "base_nfs_server": {"url": "srv"},
                   "Ai": {"enable": true}, "scan_recurve": true})"},
      {"c.toml",
       "dirs = ['/etc', '/usr']\nbase_image = 'img'\nscan_recurve = true\n"
       "[base_nfs_server]\nurl = 'srv'\n[AI]\nenable = true\n"},
      {"c.env",
       "# comment\nexport DIRS=/etc,/usr\nbase_image=\"img\"\nbase_nfs_server.url=srv\n"
       "ai.enable='true'\nscan_recurve=T # trailing comment\n"},
      {"c.dotenv",
       "dirs=/etc,/usr\nbase_image=img\nbase_nfs_server.url=srv\nAI.ENABLE=1\nscan_recurve=1\n"},
  };
  for (const auto& [name, content] : files) {
    SCOPED_TRACE(name);
    auto loaded = LoadConfigFile(WriteFile(name, content));
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(*loaded, want);
  }
}

TEST_F(LoadConfigFileTest, EmptyFilesAndUnknownKeysGiveAnEmptyRecord) {
  for (const auto& [name, content] :
       {std::pair{"e.yaml", ""}, std::pair{"c.yaml", "# only a comment\n"},
        std::pair{"n.yaml", "~\n"}, std::pair{"u.yaml", "unknown: 1\nai: {}\nbase_image: {}\n"},
        std::pair{"e.json", ""}, std::pair{"e.toml", ""}, std::pair{"e.env", ""}}) {
    SCOPED_TRACE(name);
    auto loaded = LoadConfigFile(WriteFile(name, content));
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(*loaded, Config{});
  }
}

TEST_F(LoadConfigFileTest, EnvironmentOverridesKeysTheFileHolds) {
  const std::string file = WriteFile(
      "c.yaml",
      "base_image: from-file\ntmp_dir: /file/tmp\ndirs: [/a]\nscan_recurve: true\n"
      "AI:\n  enable: true\n  proxy: file:1\nbase_nfs_server:\n  url: ~\n");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    std::function<void(Config&)> change;
  };
  const Case cases[] = {
      {"no variables", {}, [](Config&) {}},
      {"override", {{"APP_BASE_IMAGE", "env-img"}}, [](Config& c) { c.base_image = "env-img"; }},
      {"empty counts as unset", {{"APP_TMP_DIR", ""}}, [](Config&) {}},
      {"list split at commas", {{"APP_DIRS", "/usr/bin, /etc"}},
       [](Config& c) { c.dirs = {"/usr/bin", " /etc"}; }},
      {"flag from text", {{"APP_SCAN_RECURVE", "0"}}, [](Config& c) { c.scan_recurve = false; }},
      {"null key takes the variable", {{"APP_BASE_NFS_SERVER_URL", "env-url"}},
       [](Config& c) { c.base_nfs_server.url = "env-url"; }},
      {"absent key ignores the variable", {{"APP_PRINT_SAME", "true"}, {"APP_OUTPUT_FORMAT", "x"}},
       [](Config&) {}},
      {"parent variable blanks children", {{"APP_AI", "anything"}}, [](Config& c) { c.AI = {}; }},
      {"own variable beats parent", {{"APP_AI", "x"}, {"APP_AI_PROXY", "env:2"}},
       [](Config& c) { c.AI = {false, "env:2"}; }},
      {"lower-case name is not used", {{"app_base_image", "lower"}}, [](Config&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedEnv env;
    for (const auto& [name, value] : c.env) env.Set(name, value);
    Config want;
    want.base_image = "from-file";
    want.tmp_dir = "/file/tmp";
    want.dirs = {"/a"};
    want.scan_recurve = true;
    want.AI = {true, "file:1"};
    c.change(want);
    auto loaded = LoadConfigFile(file);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(*loaded, want);
  }
}

TEST_F(LoadConfigFileTest, FlagWordsFollowTheStrictRules) {
  auto yes = LoadConfigFile(WriteFile("yes.yaml", "scan_recurve: yes\n"));
  ASSERT_FALSE(yes.has_value());
  EXPECT_EQ(
      yes.error().message(),
      "decoding failed due to the following error(s):\n\n"
      "cannot parse 'scan_recurve' as bool: strconv.ParseBool: parsing \"yes\": invalid syntax");
  auto upper = LoadConfigFile(WriteFile("true.yaml", "scan_recurve: True\n"));
  ASSERT_TRUE(upper.has_value());
  EXPECT_TRUE(upper->scan_recurve);

  testing::ScopedEnv env;
  env.Set("APP_SCAN_RECURVE", "sure");
  auto fromEnv = LoadConfigFile(WriteFile("f.yaml", "scan_recurve: false\n"));
  ASSERT_FALSE(fromEnv.has_value());
  EXPECT_NE(fromEnv.error().message().find("'scan_recurve'"), std::string::npos);
}

TEST_F(LoadConfigFileTest, KeysDifferingInCaseAndCrLfAreDeterministic) {
  auto loaded = LoadConfigFile(WriteFile("c.yaml",
                                         "base_image: first\r\nBase_Image: second\r\n"
                                         "AI:\r\n  proxy: a:1\r\nai:\r\n  enable: true\r\n"));
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  // The later spelling wins, whole: "ai" replaces "AI" rather than merging with it.
  EXPECT_EQ(loaded->base_image, "second");
  EXPECT_EQ(loaded->AI, (AI{true, ""}));
}

TEST_F(LoadConfigFileTest, DottedKeysNestUnderTheirParents) {
  testing::ScopedEnv env;
  env.Set("APP_AI", "set");
  auto loaded = LoadConfigFile(WriteFile("c.yaml", "base_nfs_server.url: srv\nai.proxy: p:1\n"));
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  EXPECT_EQ(loaded->base_nfs_server.url, "srv");
  EXPECT_EQ(loaded->AI.proxy, "");  // the parent's variable blanks dotted children too
}

using LoadConfigTest = testing::TempDirTest;

// The process-wide state is checked in a fresh copy of the test program each time.
void expectInFreshProcess(const std::function<bool()>& check) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(LoadConfigTest, OnlyTheFirstCallLoads) {
  const std::string good = WriteFile("good.yaml", "base_image: img\n");
  const std::string missing = PathOf("missing.yaml");
  expectInFreshProcess([&] {
    if (Conf() != nullptr || !LoadConfig(good).has_value()) return false;
    if (Conf() == nullptr || Conf()->base_image != "img") return false;
    WriteFile("good.yaml", "base_image: changed\n");
    return LoadConfig("").has_value() && LoadConfig(missing).has_value() &&
           Conf()->base_image == "img";
  });
}

TEST_F(LoadConfigTest, AFailedFirstLoadIsKept) {
  const std::string good = WriteFile("good.yaml", "base_image: img\n");
  expectInFreshProcess([&] {
    auto first = LoadConfig("");
    auto second = LoadConfig(good);
    return !first.has_value() && !second.has_value() && Conf() == nullptr &&
           second.error().message() == R"(Config File "config" Not Found in "[]")";
  });
}

}  // namespace
}  // namespace vexmar::config
