#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "support/temp_dir_test.hpp"
#include "utils/fs.hpp"
#include "utils/unique_fd.hpp"

namespace vexmar::utils {
namespace {

using RemoveAllTest = testing::TempDirTest;

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

ino_t inodeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// Plays mounts: directories whose inode is listed sit on a mount of their own.
class FakeMounts final : public MountIdSource {
 public:
  std::set<ino_t> mounted;
  int lookups = 0;
  bool fail = false;

  base::Result<std::uint64_t> MountIdOf(int fd) override {
    ++lookups;
    if (fail) return base::Error("lookup refused");
    struct stat st;
    if (::fstat(fd, &st) != 0) return base::Error("fstat");
    return mounted.count(st.st_ino) != 0 ? 1000 + st.st_ino : 1;
  }
};

TEST_F(RemoveAllTest, RemovesAWholeTree) {
  WriteFile("t/a.txt", "a");
  WriteFile("t/sub/deep/b.txt", "b");
  WriteFile("t/.hidden", "");
  ASSERT_EQ(::symlink("a.txt", "t/sub/link"), 0);
  ASSERT_EQ(::mkfifo("t/fifo", 0600), 0);
  ASSERT_TRUE(RemoveAll("t/"));
  EXPECT_FALSE(exists("t"));
  ASSERT_TRUE(RemoveAll(Path("one-file")));  // missing: nothing to do
  WriteFile("one-file", "x");
  ASSERT_TRUE(RemoveAll(Path("one-file")));
  EXPECT_FALSE(exists("one-file"));
}

TEST_F(RemoveAllTest, MissingPathCountsAsRemoved) {
  for (const char* path : {"nope", "nope/deeper", "nope/"}) {
    auto removed = RemoveAll(path);
    EXPECT_TRUE(removed) << path << ": " << removed.error().message();
  }
}

TEST_F(RemoveAllTest, SymlinksAreRemovedNotFollowed) {
  WriteFile("outside/keep.txt", "precious");
  WriteFile("t/inner/x", "");
  ASSERT_EQ(::symlink(Path("outside").c_str(), "t/to-outside"), 0);
  ASSERT_EQ(::symlink(Path("outside").c_str(), "t/inner/to-outside"), 0);
  ASSERT_EQ(::symlink(Path("outside").c_str(), "top-link"), 0);

  ASSERT_TRUE(RemoveAll("t"));
  EXPECT_FALSE(exists("t"));
  ASSERT_TRUE(RemoveAll("top-link/"));  // the link itself, even spelled with a slash
  EXPECT_FALSE(exists("top-link"));
  ASSERT_TRUE(exists("outside/keep.txt"));
}

TEST_F(RemoveAllTest, NeverEntersAMountedDirectory) {
  WriteFile("t/a.txt", "");
  WriteFile("t/mnt/export/image.qcow2", "data");
  WriteFile("t/z/b.txt", "");
  FakeMounts mounts;
  mounts.mounted.insert(inodeOf("t/mnt"));

  auto removed = RemoveAll(Path("t"), mounts);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message(), "unlinkat " + Path("t/mnt") + ": device or resource busy");
  EXPECT_TRUE(exists("t/mnt/export/image.qcow2"));
  EXPECT_FALSE(exists("t/a.txt"));  // the rest is still cleared
  EXPECT_FALSE(exists("t/z"));
}

TEST_F(RemoveAllTest, MountedTopDirectoryIsLeftWhole) {
  WriteFile("t/a.txt", "");
  FakeMounts mounts;
  mounts.mounted.insert(inodeOf("t"));
  auto removed = RemoveAll("t", mounts);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message(), "unlinkat t: device or resource busy");
  EXPECT_TRUE(exists("t/a.txt"));
}

TEST_F(RemoveAllTest, RefusesTheRootAndDotPaths) {
  struct Case {
    const char* path;
    const char* want;
  };
  // A mount source that refuses every lookup: were a refusal missed, nothing could be deleted.
  FakeMounts poisoned;
  poisoned.fail = true;
  for (const Case& c : {
           Case{"/", "remove /: refusing to remove the root directory"},
           Case{"//", "remove //: refusing to remove the root directory"},
           Case{"/./", "remove /./: refusing to remove the root directory"},
           Case{"/..", "remove /..: refusing to remove the root directory"},
           Case{"///.//../", "remove ///.//../: refusing to remove the root directory"},
           Case{"/tmp/..", "remove /tmp/..: refusing to remove the root directory"},
           Case{"", "remove : invalid argument"},
           Case{".", "remove .: invalid argument"},
           Case{"..", "remove ..: invalid argument"},
           Case{"t/..", "remove t/..: invalid argument"},
           Case{"t/./", "remove t/./: invalid argument"},
       }) {
    SCOPED_TRACE(c.path);
    auto removed = RemoveAll(c.path, poisoned);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message(), c.want);
  }
  EXPECT_EQ(poisoned.lookups, 0);
}

TEST_F(RemoveAllTest, ReportsWhatCouldNotBeRemoved) {
  WriteFile("t/locked/f", "");
  WriteFile("t/other", "");
  std::string want_reason;
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod("t/locked", 0500), 0);
    want_reason = "permission denied";
  } else {
    // Root ignores permissions but not the immutable attribute.
    UniqueFd fd(::open("t/locked", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    if (::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) GTEST_SKIP() << "no file attributes here";
    flags |= FS_IMMUTABLE_FL;
    if (::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) != 0) GTEST_SKIP() << "cannot set immutable";
    want_reason = "operation not permitted";
  }
  auto removed = RemoveAll("t");
  // Undo first so the fixture can clean up whatever happened.
  if (::geteuid() != 0) {
    ::chmod("t/locked", 0755);
  } else {
    UniqueFd fd(::open("t/locked", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags);
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags);
  }
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message(), "unlinkat t/locked/f: " + want_reason);
  EXPECT_FALSE(exists("t/other"));
  EXPECT_TRUE(exists("t/locked/f"));
}

TEST(SystemMountIds, DiffersAcrossFileSystems) {
  UniqueFd tmp(::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  UniqueFd proc(::open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  auto tmp_id = SystemMountIds().MountIdOf(tmp.get());
  auto proc_id = SystemMountIds().MountIdOf(proc.get());
  ASSERT_TRUE(tmp_id && proc_id);
  EXPECT_NE(*tmp_id, *proc_id);
}

}  // namespace
}  // namespace vexmar::utils
