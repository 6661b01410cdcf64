#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "base/scope_exit.hpp"
#include "support/temp_dir_test.hpp"
#include "utils/fs.hpp"
#include "utils/held_mounts.hpp"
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

// Plays mounts: directories whose inode is listed sit on a mount of their own; `ids` gives
// chosen ids to others. `on_lookup` runs before each answer, to change the tree mid-walk.
class FakeMounts final : public MountIdSource {
 public:
  std::set<ino_t> mounted;
  std::map<ino_t, std::uint64_t> ids;
  std::function<void(ino_t)> on_lookup;
  int lookups = 0;
  bool fail = false;

  base::Result<std::uint64_t> MountIdOf(int fd) override {
    ++lookups;
    if (fail) return base::Error("lookup refused");
    struct stat st;
    if (::fstat(fd, &st) != 0) return base::Error("fstat");
    if (on_lookup) on_lookup(st.st_ino);
    if (auto it = ids.find(st.st_ino); it != ids.end()) return it->second;
    return mounted.count(st.st_ino) != 0 ? 1000 + st.st_ino : 1;
  }
};

int openFds() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (::readdir(dir) != nullptr) ++count;
  ::closedir(dir);
  return count;
}

enum class Files { None, AtEveryLevel };

// Makes a chain `top`/d/d/... `levels` directories deep, one descriptor at a time (the path may
// be far longer than PATH_MAX).
void makeChain(const std::string& top, int levels, Files files) {
  ASSERT_EQ(::mkdir(top.c_str(), 0755), 0);
  UniqueFd dir(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int i = 0; i < levels; ++i) {
    ASSERT_TRUE(dir);
    if (files == Files::AtEveryLevel) {
      UniqueFd file(::openat(dir.get(), "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
      ASSERT_TRUE(file);
    }
    ASSERT_EQ(::mkdirat(dir.get(), "d", 0755), 0);
    dir.Reset(::openat(dir.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
}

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

// A scratch directory in memory when /dev/shm is a tmpfs, else `fallback`: some disks take half
// a minute to delete 10,000 nested directories, whoever deletes them.
std::string memoryScratch(const std::string& fallback) {
  struct statfs fs {};
  if (::statfs("/dev/shm", &fs) != 0 || fs.f_type != TMPFS_MAGIC) return fallback;
  auto made = MakeTempDir("/dev/shm", "vexmar_test_");
  return made ? *made : fallback;
}

TEST_F(RemoveAllTest, RemovesAnyDepthWithFewDescriptors) {
  constexpr int kLevels = 10000;
  std::string scratch = memoryScratch(dir());
  base::ScopeExit dropScratch([&] {
    if (scratch != dir()) static_cast<void>(RemoveAll(scratch));
  });
  std::string deep = scratch + "/deep";
  makeChain(deep, kLevels, Files::None);
  int fds_before = openFds();
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old_limit), 0);
  rlimit low = old_limit;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  auto removed = RemoveAll(deep);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old_limit), 0);
  ASSERT_TRUE(removed) << removed.error().message().substr(0, 200);
  EXPECT_FALSE(exists(deep));
  EXPECT_EQ(openFds(), fds_before);
}

TEST_F(RemoveAllTest, GoesOnPastStuckEntriesInALargeDirectory) {
  // Far more than one read of entries, with entries that must stay spread among them: every
  // other entry is still found and removed.
  ASSERT_TRUE(MkdirAll("t/w"));
  FakeMounts mounts;
  for (int i = 0; i < 3000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "t/w/file-with-a-longish-name-%04d", i);
    WriteFile(name, "");
    if (i % 150 == 0) {
      std::snprintf(name, sizeof name, "t/w/mounted-%04d", i);
      WriteFile(std::string(name) + "/keep", "precious");
      mounts.mounted.insert(inodeOf(name));
      std::snprintf(name, sizeof name, "t/w/plain-%04d", i);
      WriteFile(std::string(name) + "/x", "");
    }
  }
  auto removed = RemoveAll("t", mounts);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message().rfind("unlinkat t/w/mounted-", 0), 0u)
      << removed.error().message();
  auto left = ListDir("t/w");
  ASSERT_TRUE(left);
  ASSERT_EQ(left->size(), 20u);
  for (const DirEntry& e : *left) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.name.rfind("mounted-", 0), 0u);
    EXPECT_TRUE(exists("t/w/" + e.name + "/keep"));
  }
}

TEST_F(RemoveAllTest, ADirectoryMovedAwayMidWalkIsNotFollowed) {
  // t/a/b/c/c/c... deeper than the descriptors kept, so the walk climbs back through "..".
  WriteFile("t/a/sibling", "");
  makeChain("t/a/b", 40, Files::AtEveryLevel);
  WriteFile("elsewhere/keep", "precious");
  ino_t deepest = inodeOf("t/a/b/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d");
  FakeMounts mounts;
  mounts.on_lookup = [&](ino_t ino) {
    if (ino != deepest) return;
    ASSERT_EQ(::rename(Path("t/a/b").c_str(), Path("elsewhere/b").c_str()), 0);
  };
  auto removed = RemoveAll("t", mounts);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message(), "remove t/a/b: directory moved during removal");
  EXPECT_TRUE(exists("elsewhere/keep"));
  EXPECT_TRUE(exists("elsewhere/b"));
  EXPECT_TRUE(exists("t/a"));
}

// Another run cleaning the same tmp_dir removes a directory just as this walk enters it.
TEST_F(RemoveAllTest, ADirectoryRemovedByAnotherRunCountsAsRemoved) {
  WriteFile("t/a/b/file", "");
  ino_t b = inodeOf("t/a/b");
  FakeMounts mounts;
  mounts.on_lookup = [&](ino_t ino) {
    if (ino != b) return;
    ASSERT_EQ(::unlink(Path("t/a/b/file").c_str()), 0);
    ASSERT_EQ(::rmdir(Path("t/a/b").c_str()), 0);
  };
  ASSERT_TRUE(RemoveAll("t", mounts));
  EXPECT_FALSE(exists("t"));
}

TEST_F(RemoveAllTest, RefusesToStartOnOrJustBelowAHeldMount) {
  WriteFile("t/mnt/sub/image.qcow2", "data");
  WriteFile("t/mnt/file", "data");
  WriteFile("t/other", "");
  FakeMounts mounts;
  constexpr std::uint64_t kExport = 77;
  mounts.ids[inodeOf("t/mnt")] = kExport;
  mounts.ids[inodeOf("t/mnt/sub")] = kExport;
  ASSERT_TRUE(RecordHeldMount(kExport));
  base::ScopeExit forget([&] { ForgetHeldMount(kExport); });

  for (const char* path : {"t/mnt", "t/mnt/", "t/mnt/sub", "t/mnt/file", "t/mnt/sub/image.qcow2"}) {
    SCOPED_TRACE(path);
    auto removed = RemoveAll(path, mounts);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message(),
              std::string("remove ") + path + ": inside a mounted export");
    EXPECT_EQ(removed.error().code(), std::error_code(EBUSY, std::generic_category()));
  }
  // Containing the mount: the descent rule keeps out of it.
  auto removed = RemoveAll("t", mounts);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message(), "unlinkat t/mnt: device or resource busy");
  EXPECT_FALSE(exists("t/other"));
  EXPECT_TRUE(exists("t/mnt/sub/image.qcow2"));
  EXPECT_TRUE(exists("t/mnt/file"));

  ForgetHeldMount(kExport);
  ASSERT_TRUE(RemoveAll("t/mnt/sub", mounts));
  EXPECT_FALSE(exists("t/mnt/sub"));
}

TEST_F(RemoveAllTest, RefusesEveryEntryOfTheRootDirectory) {
  ASSERT_EQ(::symlink("/", "to-root"), 0);
  ASSERT_EQ(::symlink("/usr", "to-usr"), 0);
  // A mount source that refuses every lookup: were a refusal missed, the lookup that comes
  // before any unlink would fail and nothing could be deleted.
  FakeMounts poisoned;
  poisoned.fail = true;
  struct Case {
    const char* cwd;  // nullptr: the test's own directory
    std::string path;
  };
  for (const Case& c : {
           Case{nullptr, "/etc"},
           Case{nullptr, "/etc/"},
           Case{nullptr, "//etc"},
           Case{nullptr, "/usr/../etc"},
           Case{nullptr, "/tmp/./../usr"},
           Case{nullptr, "/tmp"},
           Case{nullptr, "to-root/etc"},
           Case{nullptr, "to-usr/../etc"},
           Case{nullptr, Path("to-root") + "//usr/"},
           Case{"/", "etc"},
           Case{"/", "./usr"},
           Case{"/usr", "../etc"},
       }) {
    SCOPED_TRACE(c.path);
    if (c.cwd != nullptr) {
      ASSERT_EQ(::chdir(c.cwd), 0);
    }
    auto removed = RemoveAll(c.path, poisoned);
    ASSERT_EQ(::chdir(dir().c_str()), 0);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message(),
              "remove " + c.path + ": refusing to remove a top-level directory");
    EXPECT_EQ(removed.error().code(), std::error_code(EPERM, std::generic_category()));
  }
  EXPECT_EQ(poisoned.lookups, 0);
  // One level deeper is the operator's choice.
  WriteFile("t/x", "");
  EXPECT_TRUE(RemoveAll("t"));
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
