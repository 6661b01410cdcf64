#include "base/edit_distance.hpp"

#include <gtest/gtest.h>

namespace vexmar::base {
namespace {

TEST(EditDistance, CountsSingleByteEdits) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t want;
  };
  for (const Case& c : {Case{"", "", 0}, Case{"", "abc", 3}, Case{"check", "check", 0},
                        Case{"chek", "check", 1}, Case{"chec", "check", 1},
                        Case{"kitten", "sitting", 3}, Case{"version", "verison", 2},
                        Case{"foo", "lsimg", 5}}) {
    SCOPED_TRACE(std::string(c.a) + "/" + c.b);
    EXPECT_EQ(EditDistance(c.a, c.b), c.want);
    EXPECT_EQ(EditDistance(c.b, c.a), c.want);
  }
}

}  // namespace
}  // namespace vexmar::base
