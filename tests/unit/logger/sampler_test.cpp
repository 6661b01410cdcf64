#include "logger/sampler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <utility>

namespace vexmar::logger {
namespace {

constexpr std::int64_t kT0 = 1'765'800'000'000'000'000;
constexpr std::size_t kInfo = 1;

// How many of `count` entries of `message` seen at `now` are admitted.
int admitted(Sampler& sampler, std::size_t level, std::string_view message, int count,
             std::int64_t now) {
  int passed = 0;
  for (int i = 0; i < count; ++i) passed += sampler.Admit(level, message, now) ? 1 : 0;
  return passed;
}

// Two different messages that fall into the same bucket.
std::pair<std::string, std::string> collidingMessages() {
  std::unordered_map<std::size_t, std::string> seen;
  for (int i = 0;; ++i) {
    std::string message = "message " + std::to_string(i);
    auto [it, inserted] = seen.emplace(Sampler::Bucket(message), message);
    if (!inserted) return {it->second, message};
  }
}

TEST(SamplerBucket, Fnv1a32ModuloBuckets) {
  EXPECT_EQ(Sampler::Bucket(""), 0x811c9dc5u % 4096);
  EXPECT_EQ(Sampler::Bucket("a"), 0xe40c292cu % 4096);
  EXPECT_EQ(Sampler::Bucket("foobar"), 0xbf9cf968u % 4096);
}

TEST(Sampler, FirstHundredThenEveryHundredth) {
  Sampler sampler;
  EXPECT_EQ(admitted(sampler, kInfo, "m", 100, kT0), 100);
  EXPECT_EQ(admitted(sampler, kInfo, "m", 99, kT0 + 5), 0);  // 101st..199th
  EXPECT_TRUE(sampler.Admit(kInfo, "m", kT0 + 999'999'999));  // 200th, still in the window
  EXPECT_EQ(admitted(sampler, kInfo, "m", 99, kT0), 0);
  EXPECT_TRUE(sampler.Admit(kInfo, "m", kT0));  // 300th
}

TEST(Sampler, WindowEndRestartsTheCount) {
  Sampler sampler;
  EXPECT_EQ(admitted(sampler, kInfo, "m", 150, kT0), 100);
  // The window opened at kT0 ends exactly one second later.
  EXPECT_EQ(admitted(sampler, kInfo, "m", 100, kT0 + 1'000'000'000), 100);
  EXPECT_FALSE(sampler.Admit(kInfo, "m", kT0 + 1'000'000'001));
}

TEST(Sampler, LevelsCountApart) {
  Sampler sampler;
  EXPECT_EQ(admitted(sampler, kInfo, "m", 100, kT0), 100);
  EXPECT_TRUE(sampler.Admit(kInfo + 1, "m", kT0));
  EXPECT_FALSE(sampler.Admit(kInfo, "m", kT0));
}

TEST(Sampler, MessagesSharingABucketCountTogether) {
  const auto [first, second] = collidingMessages();
  ASSERT_NE(first, second);
  Sampler sampler;
  EXPECT_EQ(admitted(sampler, kInfo, first, 100, kT0), 100);
  EXPECT_FALSE(sampler.Admit(kInfo, second, kT0));
}

}  // namespace
}  // namespace vexmar::logger
