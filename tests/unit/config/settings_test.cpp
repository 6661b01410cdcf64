#include "config/settings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vexmar::config {
namespace {

TEST(JoinKey, DotsBelowAParentOnly) {
  EXPECT_EQ(JoinKey("", "ai"), "ai");
  EXPECT_EQ(JoinKey("ai", "enable"), "ai.enable");
  EXPECT_EQ(JoinKey("a.b", "c"), "a.b.c");
}

// Keys that coincide once lower-cased keep the later value in the first one's place, in small
// and in large mappings, and in mappings nested in lists.
TEST(LowerCaseKeys, CoincidingKeysKeepLastValueInFirstPlace) {
  for (int count : {2, 15, 16, 40}) {
    SCOPED_TRACE(count);
    NodeMap map;
    NodeMap want;
    for (int i = 0; i < count; ++i) {
      map.emplace_back(std::string("Key").append(std::to_string(i)), Node(std::int64_t{i}));
      want.emplace_back(std::string("key").append(std::to_string(i)), Node(std::int64_t{i}));
    }
    map.emplace_back("KEY0", Node(std::string("again")));
    map.emplace_back("key1", Node(std::string("again")));
    map.emplace_back("Ünchanged", Node());
    want[0].second = Node(std::string("again"));
    want[1].second = Node(std::string("again"));
    want.emplace_back("Ünchanged", Node());

    Node root(NodeList{Node(map)});
    LowerCaseKeys(root);
    EXPECT_EQ(root, Node(NodeList{Node(want)}));
  }
}

}  // namespace
}  // namespace vexmar::config
