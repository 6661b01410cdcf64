#include "comparator/configfile_comparator.hpp"

#include <gtest/gtest.h>

#include "comparator/rpmfile_comparator.hpp"

namespace vexmar::comparator {
namespace {

TEST(handlerFuncs, HoldsExactlyTheTwoHandlersByExactKey) {
  Init();
  EXPECT_EQ(handlerFuncs.size(), 2u);
  EXPECT_EQ(handlerFuncs.at("sysctl.conf"), &compareSysctlConfigFiles);
  EXPECT_EQ(handlerFuncs.at("/etc/yum.repo.d/*.repo"), &compareYumConfigFiles);
  EXPECT_EQ(handlerFuncs.count("/etc/yum.repos.d/*.repo"), 0u);
}

TEST(compareYumConfigFiles, JoinsBothTextsAfterYum) {
  EXPECT_EQ(*compareYumConfigFiles({}, "a", "b"), "yumab");
  EXPECT_EQ(*compareYumConfigFiles({}, "", ""), "yum");
}

TEST(compareSysctlConfigFiles, AnswersItsOwnNameWhateverTheTexts) {
  EXPECT_EQ(*compareSysctlConfigFiles({}, "", ""), "compareSysctlConfigFiles");
  EXPECT_EQ(*compareSysctlConfigFiles({}, "x", "y"), "compareSysctlConfigFiles");
}

TEST(downloadSem, AdmitsThreeHolders) {
  Init();
  ASSERT_TRUE(downloadSem);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(downloadSem->try_acquire());
  EXPECT_FALSE(downloadSem->try_acquire());
  downloadSem->release(3);
}

}  // namespace
}  // namespace vexmar::comparator
