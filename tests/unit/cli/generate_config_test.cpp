#include "cli/generate_config.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/yaml_writer.hpp"
#include "embeds/embeds.hpp"
#include "support/log_capture.hpp"

namespace vexmar::cli {
namespace {

using Lines = std::vector<std::string>;

// A temporary stream whose whole content can be read back.
class Stream {
 public:
  Stream() : file_(std::tmpfile()) {}
  ~Stream() { std::fclose(file_); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  std::FILE* get() const { return file_; }
  std::string Content() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;) text.append(buf, n);
    return text;
  }

 private:
  std::FILE* file_;
};

// Records whether the adaptation ran and applies a fixed one.
class GenerateConfigTest : public ::testing::Test {
 protected:
  GenerateSteps Steps() {
    return {.adapt =
                [this](config::Config& conf) {
                  adapted = true;
                  conf.base_image = "unknown";
                  conf.AI = {true, "192.0.2.10:50066"};
                },
            .write = config::WriteYaml};
  }
  void Run(std::string_view text, const GenerateSteps& steps) {
    ASSERT_TRUE(GenerateConfig(text, out.get(), err.get(), steps));
  }

  testing::LogCapture log;
  Stream out;
  Stream err;
  bool adapted = false;
};

TEST_F(GenerateConfigTest, UnreadableTemplateIsPrintedWithAWarning) {
  const std::string text = "dirs: [/usr\nbase_image: x\n";
  Run(text, Steps());
  EXPECT_EQ(out.Content(), text);
  auto parsed = config::ParseConfigText(text);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(err.Content(), "WARN: failed to parse YAML config: " + parsed.error().message() + "\n");
  EXPECT_EQ(err.Content().rfind("WARN: failed to parse YAML config: While parsing config: ", 0),
            0u);
  EXPECT_EQ(log.Lines(), Lines{});
  EXPECT_FALSE(adapted);
}

TEST_F(GenerateConfigTest, UndecodableTemplateIsPrintedWithAnErrorLine) {
  const std::string text = "scan_recurve:\n  a: 1\n";
  Run(text, Steps());
  EXPECT_EQ(out.Content(), text);
  EXPECT_EQ(err.Content(), "");
  Lines lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(
      lines[0].rfind(
          "error: Unmarshal failed,err:decoding failed due to the following error(s):\n\n", 0),
      0u)
      << lines[0];
  EXPECT_FALSE(adapted);
}

TEST_F(GenerateConfigTest, UnwritableRecordPrintsTheTemplateNotAPartialDocument) {
  GenerateSteps steps = Steps();
  steps.write = [](const config::Config&) -> base::Result<std::string> {
    return base::Error("boom");
  };
  Run(embeds::TemplateConf, steps);
  EXPECT_TRUE(adapted);
  EXPECT_EQ(out.Content(), embeds::TemplateConf);
  EXPECT_EQ(err.Content(), "");
  EXPECT_EQ(log.Lines(), Lines{"error: Marshal config to YAML failed, err:boom"});
}

TEST_F(GenerateConfigTest, AdaptedRecordIsWrittenAndReadsBackEqual) {
  Run(embeds::TemplateConf, Steps());
  EXPECT_TRUE(adapted);
  EXPECT_EQ(err.Content(), "");
  EXPECT_EQ(log.Lines(), Lines{});

  std::string yaml = out.Content();
  auto settings = config::ParseConfigText(yaml);
  ASSERT_TRUE(settings) << settings.error().message();
  auto back = config::DecodeConfig(std::move(*settings));
  ASSERT_TRUE(back) << back.error().message();
  auto original = config::DecodeConfig(*config::ParseConfigText(embeds::TemplateConf));
  ASSERT_TRUE(original);
  config::Config want = *original;
  want.base_image = "unknown";
  want.AI = {true, "192.0.2.10:50066"};
  EXPECT_EQ(*back, want);
  EXPECT_NE(yaml.find("\nbase_image: unknown\n"), std::string::npos);
  EXPECT_NE(yaml.find("\nAI:\n  enable: true\n  proxy: 192.0.2.10:50066\n"), std::string::npos);
}

}  // namespace
}  // namespace vexmar::cli
