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

TEST(FindMountViewIn, ReadsTheDeviceAndTheUnescapedPaths) {
  struct Case {
    std::uint64_t id;
    std::optional<MountView> want;
  };
  for (const Case& c : {Case{36, MountView{"98:0", "/srv/exp one", "/mnt/a\\b"}},
                        Case{361, MountView{"0:52", "/", "/mnt/nfs"}}, Case{3, std::nullopt},
                        Case{2, std::nullopt}}) {
    SCOPED_TRACE(c.id);
    std::optional<MountView> got = FindMountViewIn(kTable, c.id);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->device, c.want->device);
      EXPECT_EQ(got->root, c.want->root);
      EXPECT_EQ(got->mount_point, c.want->mount_point);
    }
  }
}

// A directory seen through a mount lies, within its file system, below the mount's root.
TEST(FileSystemPath, JoinsTheRootAndThePartBelowTheMountPoint) {
  const MountView part{"98:0", "/srv/exp", "/mnt/a"};
  const MountView whole{"98:0", "/", "/"};
  EXPECT_EQ(FileSystemPath(part, "/mnt/a"), "/srv/exp");
  EXPECT_EQ(FileSystemPath(part, "/mnt/a/img/x"), "/srv/exp/img/x");
  EXPECT_EQ(FileSystemPath(part, "/mnt/ab"), std::nullopt);
  EXPECT_EQ(FileSystemPath(whole, "/"), "/");
  EXPECT_EQ(FileSystemPath(whole, "/data/x"), "/data/x");
}

TEST(Overlaps, OneDirectoryAtOrBelowTheOther) {
  struct Case {
    const char* a;
    const char* b;
    bool want;
  };
  for (const Case& c : {Case{"/data", "/data", true}, Case{"/data/img", "/data", true},
                        Case{"/", "/data", true}, Case{"/dat", "/data", false},
                        Case{"/data2", "/data", false}, Case{"/other", "/data", false}}) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    EXPECT_EQ(Overlaps(c.a, c.b), c.want);
    EXPECT_EQ(Overlaps(c.b, c.a), c.want);
  }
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
