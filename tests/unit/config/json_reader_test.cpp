#include <gtest/gtest.h>

#include <string>

#include "config/parsers.hpp"

namespace vexmar::config {
namespace {

// "k" and the number `i`.
std::string key(int i) { return std::string("k").append(std::to_string(i)); }

// An object of `count` keys holding their numbers, then the first and the last key again.
TEST(ParseJson, RepeatedKeyKeepsLastValueInFirstPlace) {
  for (int count : {3, 15, 16, 40}) {
    SCOPED_TRACE(count);
    std::string text = "{";
    NodeMap want;
    for (int i = 0; i < count; ++i) {
      text.append("\"").append(key(i)).append("\": ").append(std::to_string(i)).append(", ");
      want.emplace_back(key(i), Node(std::int64_t{i}));
    }
    text.append("\"k0\": \"again\", \"").append(key(count - 1)).append("\": [\"last\"], ");
    text.append("\"new\": {\"a\": 1, \"a\": 2}}");
    want[0].second = Node(std::string("again"));
    want.back().second = Node(NodeList{Node(std::string("last"))});
    want.emplace_back("new", Node(NodeMap{{"a", Node(std::int64_t{2})}}));

    auto parsed = ParseJson(text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_EQ(*parsed, Node(want));
  }
}

}  // namespace
}  // namespace vexmar::config
