#include "logger/logger.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/result.hpp"

namespace vexmar::logger {
namespace {

constexpr std::int64_t kT0 = 1'765'800'000'000'000'000;  // 2025-12-15T12:00:00Z

// An in-memory file whose whole content can be read back.
class MemFile {
 public:
  MemFile() : fd_(::memfd_create("log", MFD_CLOEXEC)) {}
  ~MemFile() { ::close(fd_); }
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;

  int fd() const { return fd_; }
  std::string Content() const {
    std::string out;
    char buf[65536];
    off_t offset = 0;
    for (ssize_t n; (n = ::pread(fd_, buf, sizeof buf, offset)) > 0; offset += n) {
      out.append(buf, n);
    }
    return out;
  }

 private:
  int fd_;
};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(text.substr(start, nl - start + 1));
  }
  EXPECT_EQ(start, text.size()) << "trailing partial line";
  return lines;
}

// A logger writing into memory files with a clock the test moves.
class LoggerTest : public ::testing::Test {
 protected:
  Options options(int output_fd) {
    Options opts;
    opts.output_fd = output_fd;
    opts.error_fd = errors_.fd();
    opts.clock = [this] { return now_.load(); };
    return opts;
  }
  std::vector<std::string> Lines() const { return splitLines(output_.Content()); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const std::string& line : Lines()) {
      messages.push_back(nlohmann::json::parse(line).at("msg").get<std::string>());
    }
    return messages;
  }

  MemFile output_;
  MemFile errors_;
  std::atomic<std::int64_t> now_{kT0};
  Logger logger_{options(output_.fd())};
  SugaredLogger sugar_{logger_};
};

TEST_F(LoggerTest, JoinedAndFormattedMessages) {
  const base::Error err("permission denied");
  const std::string path = "/etc/imgversion";
  struct Case {
    std::function<void()> log;
    const char* want;
  };
  const std::vector<Case> cases = {
      {[&] { sugar_.Info("100%d done"); }, "100%d done"},
      {[&] { sugar_.Infof("100%d done"); }, "100%d done"},
      {[&] { sugar_.Info("解析基础镜像失败:", err); }, "解析基础镜像失败:permission denied"},
      {[&] { sugar_.Info("读取", path, "失败:", err); }, "读取/etc/imgversion失败:permission denied"},
      {[&] { sugar_.Info(1, 2); }, "1 2"},
      {[&] { sugar_.Info("n", 1, 2, "m", 3); }, "n1 2m3"},
      {[&] { sugar_.Info(err, true, 2.5); }, "permission denied true 2.5"},
      {[&] { sugar_.Info(err); }, "permission denied"},
      {[&] { sugar_.Info(std::string_view("a"), std::string("b")); }, "ab"},
      {[&] { sugar_.Infof("Set GOMAXPROCS to %d", 3); }, "Set GOMAXPROCS to 3"},
      {[&] { sugar_.Errorf("%s: %v", path, err); }, "/etc/imgversion: permission denied"},
      {[&] { sugar_.Infof(std::string("%d%%"), 7u); }, "7%"},
  };
  for (const Case& c : cases) c.log();
  std::vector<std::string> want;
  for (const Case& c : cases) want.emplace_back(c.want);
  EXPECT_EQ(Messages(), want);
}

TEST_F(LoggerTest, WholeLineWithCallerOfTheCallSite) {
  const int line = __LINE__ + 1;
  sugar_.Info("hello");
  EXPECT_EQ(output_.Content(),
            "{\"level\":\"info\",\"ts\":1765800000,\"caller\":\"logger/logger_test.cpp:" +
                std::to_string(line) + "\",\"msg\":\"hello\"}\n");
}

TEST_F(LoggerTest, FormattedFormReportsItsCallSiteToo) {
  now_ = kT0 + 123'456'789;
  const int line = __LINE__ + 1;
  sugar_.Warnf("x %d", 1);
  const auto entry = nlohmann::json::parse(output_.Content());
  EXPECT_EQ(entry.at("caller"), "logger/logger_test.cpp:" + std::to_string(line));
  EXPECT_EQ(entry.at("level"), "warn");
  EXPECT_NE(output_.Content().find("\"ts\":1765800000.1234567,"), std::string::npos);
}

TEST_F(LoggerTest, ThresholdAndLevelNames) {
  sugar_.Debug("never");
  sugar_.Debugf("never %d", 1);
  sugar_.Info("i");
  sugar_.Warn("w");
  sugar_.Error("e");
  sugar_.DPanic("d");  // returns: development mode is off
  sugar_.DPanicf("%s", "d2");
  std::vector<std::string> levels;
  for (const std::string& line : Lines()) levels.push_back(nlohmann::json::parse(line).at("level"));
  EXPECT_EQ(levels, (std::vector<std::string>{"info", "warn", "error", "dpanic", "dpanic"}));
}

TEST_F(LoggerTest, EscapedMessageStaysOnOneLine) {
  sugar_.Info("a\nb\x1b\xff 中文");
  const std::string content = output_.Content();
  EXPECT_NE(content.find("\"msg\":\"a\\nb\\u001b\\ufffd 中文\"}\n"), std::string::npos) << content;
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(LoggerTest, SamplingWindows) {
  for (int i = 0; i < 199; ++i) sugar_.Info("same");
  EXPECT_EQ(Lines().size(), 100u);
  sugar_.Info("same");  // the 200th
  EXPECT_EQ(Lines().size(), 101u);
  sugar_.Warn("same");  // another level counts on its own
  EXPECT_EQ(Lines().size(), 102u);
  now_ += 1'000'000'000;
  for (int i = 0; i < 100; ++i) sugar_.Info("same");
  EXPECT_EQ(Lines().size(), 202u);
  sugar_.Info("same");
  EXPECT_EQ(Lines().size(), 202u);
}

TEST_F(LoggerTest, FailedWriteIsReportedAndLoggingGoesOn) {
  const int read_only = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  Logger broken(options(read_only));
  SugaredLogger sugar(broken);
  sugar.Info("lost");
  sugar.Errorf("lost %d", 2);
  ::close(read_only);
  EXPECT_EQ(errors_.Content(),
            "2025-12-15T12:00:00.000000000Z write error: write: bad file descriptor\n"
            "2025-12-15T12:00:00.000000000Z write error: write: bad file descriptor\n");
  sugar_.Info("fine");
  EXPECT_EQ(Messages(), std::vector<std::string>{"fine"});
}

TEST_F(LoggerTest, CopiesShareOutputAndCounters) {
  SugaredLogger other(logger_);
  for (int i = 0; i < 100; ++i) sugar_.Info("shared");
  other.Info("shared");
  logger_.Log(Level::Info, "shared");
  EXPECT_EQ(Lines().size(), 100u);
  other.Sync();  // a memory file cannot be synced: ignored, and not reported
  EXPECT_EQ(errors_.Content(), "");
}

TEST_F(LoggerTest, ConcurrentLinesAreWholeAndSampledRight) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 150;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      const std::string own = "worker " + std::to_string(t) + " 中";
      for (int i = 0; i < kPerThread; ++i) {
        sugar_.Info("shared line");
        sugar_.Warn(own, i);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::map<std::string, int> per_message;
  int shared = 0;
  for (const std::string& line : Lines()) {
    const auto entry = nlohmann::json::parse(line);  // throws on a torn line
    const std::string msg = entry.at("msg");
    if (msg == "shared line") {
      ++shared;
    } else {
      ++per_message[msg.substr(0, msg.find(" 中"))];
    }
  }
  // 600 entries of one message in one window: the first 100, then 200th..600th.
  EXPECT_EQ(shared, 105);
  // Every worker message is different and few share a bucket, so all of them pass.
  EXPECT_EQ(per_message.size(), static_cast<std::size_t>(kThreads));
  for (const auto& [worker, count] : per_message) EXPECT_EQ(count, kPerThread) << worker;
}

TEST(InitLogger, SecondCallKeepsTheFirstLoggers) {
  InitLogger();
  Logger* global = globalLogger;
  SugaredLogger* sugared = sugaredLogger;
  ASSERT_NE(global, nullptr);
  ASSERT_NE(sugared, nullptr);
  InitLogger();
  EXPECT_EQ(globalLogger, global);
  EXPECT_EQ(sugaredLogger, sugared);
  CloseLogger();
  CloseLogger();  // closes nothing: still usable
  testing::internal::CaptureStderr();
  sugaredLogger->Warn("after close");
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("\"msg\":\"after close\""), std::string::npos) << written;
}

}  // namespace
}  // namespace vexmar::logger
