#include "config/node.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vexmar::config {
namespace {

// "k" and the number `i`.
std::string key(int i) { return std::string("k").append(std::to_string(i)); }

// Keys "k0" to "k<count-1>", each holding its own number.
NodeMap numberedKeys(int count) {
  NodeMap map;
  for (int i = 0; i < count; ++i) map.emplace_back(key(i), Node(std::int64_t{i}));
  return map;
}

// Small mappings are searched in order, large ones through the index; a repeat of the first
// key and of a key added after the index was built must both land in the first place.
TEST(KeyIndex, RepeatedKeyKeepsLastValueInFirstPlace) {
  for (int count : {1, 15, 16, 17, 40}) {
    SCOPED_TRACE(count);
    const std::string last = key(count - 1);
    NodeMap map;
    KeyIndex index;
    for (int i = 0; i < count; ++i) index.Put(map, key(i), Node(std::int64_t{i}));
    index.Put(map, "k0", Node(std::string("again")));
    index.Put(map, last, Node(std::string("last again")));
    index.Put(map, "new", Node(false));

    NodeMap want = numberedKeys(count);
    want[0].second = Node(std::string(count == 1 ? "last again" : "again"));
    want.back().second = Node(std::string("last again"));
    want.emplace_back("new", Node(false));
    EXPECT_EQ(map, want);
  }
}

TEST(MergeRepeatedKeys, KeepsLastValueInFirstPlace) {
  for (int count : {2, 15, 16, 40}) {
    SCOPED_TRACE(count);
    NodeMap map = numberedKeys(count);
    map.emplace_back("k1", Node(std::string("again")));
    map.emplace_back("k0", Node(std::string("again")));
    map.emplace_back("extra", Node());
    map.emplace_back("k1", Node(std::string("third")));
    MergeRepeatedKeys(map);

    NodeMap want = numberedKeys(count);
    want[0].second = Node(std::string("again"));
    want[1].second = Node(std::string("third"));
    want.emplace_back("extra", Node());
    EXPECT_EQ(map, want);
  }
  NodeMap empty;
  MergeRepeatedKeys(empty);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace vexmar::config
