#include "utils/mount_table.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "utils/fs.hpp"
#include "utils/unique_fd.hpp"

namespace vexmar::utils {
namespace {

constexpr std::string_view kTable =
    "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
    "36 35 98:0 /srv/exp\\040one /mnt/a\\134b rw,noatime master:1 - ext4 /dev/root rw\n"
    "361 22 0:52 / /mnt/nfs rw - nfs4 host:/exp rw\n";

TEST(FindMountViewIn, ReadsTheDeviceAndTheUnescapedRoot) {
  struct Case {
    std::uint64_t id;
    std::optional<MountView> want;
  };
  for (const Case& c : {Case{36, MountView{"98:0", "/srv/exp one"}},
                        Case{361, MountView{"0:52", "/"}}, Case{3, std::nullopt},
                        Case{2, std::nullopt}}) {
    SCOPED_TRACE(c.id);
    std::optional<MountView> got = FindMountViewIn(kTable, c.id);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->device, c.want->device);
      EXPECT_EQ(got->root, c.want->root);
    }
  }
}

TEST(ShowsWithin, SameFileSystemAtOrBelowTheHeldRoot) {
  const MountView held{"98:0", "/srv/exp"};
  struct Case {
    MountView view;
    bool want;
  };
  for (const Case& c : {Case{{"98:0", "/srv/exp"}, true}, Case{{"98:0", "/srv/exp/a/b"}, true},
                        Case{{"98:0", "/srv/export"}, false}, Case{{"98:0", "/srv"}, false},
                        Case{{"98:0", "/"}, false}, Case{{"98:1", "/srv/exp"}, false}}) {
    SCOPED_TRACE(c.view.device + c.view.root);
    EXPECT_EQ(ShowsWithin(c.view, held), c.want);
  }
  EXPECT_TRUE(ShowsWithin({"0:52", "/any"}, {"0:52", "/"}));
}

TEST(FindMountView, FindsTheMountOfTheRootDirectory) {
  UniqueFd root(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(root);
  auto id = SystemMountIds().MountIdOf(root.get());
  ASSERT_TRUE(id);
  auto view = FindMountView(*id);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->has_value());
}

}  // namespace
}  // namespace vexmar::utils
