#include <gtest/gtest.h>

#include <string>

#include "config/parsers.hpp"

namespace vexmar::config {
namespace {

// "K" and the number `i`.
std::string key(int i) { return std::string("K").append(std::to_string(i)); }

// `count` lines of keys holding their numbers, then the first and the last key again.
TEST(ParseDotenv, RepeatedKeyKeepsLastValueInFirstPlace) {
  for (int count : {3, 15, 16, 40}) {
    SCOPED_TRACE(count);
    std::string text;
    NodeMap want;
    for (int i = 0; i < count; ++i) {
      text.append(key(i)).append("=").append(std::to_string(i)).append("\n");
      want.emplace_back(key(i), Node(std::to_string(i)));
    }
    text.append("export K0=again\n").append(key(count - 1)).append("='last'\nNEW=\n");
    want[0].second = Node(std::string("again"));
    want.back().second = Node(std::string("last"));
    want.emplace_back("NEW", Node(std::string()));

    auto parsed = ParseDotenv(text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_EQ(*parsed, Node(want));
  }
}

}  // namespace
}  // namespace vexmar::config
