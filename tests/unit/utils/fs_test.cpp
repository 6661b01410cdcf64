#include "utils/fs.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/scoped_env.hpp"
#include "support/temp_dir_test.hpp"
#include "utils/unique_fd.hpp"

namespace vexmar::utils {
namespace {

using FsTest = testing::TempDirTest;

mode_t permissions(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Sets the umask for one scope so created modes can be compared exactly.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST_F(FsTest, ReadFile) {
  WriteFile("f.txt", "line1\nline2");
  auto text = ReadFile("f.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "line1\nline2");
  EXPECT_TRUE(ReadFile("f.txt", 11));

  struct Case {
    const char* path;
    std::size_t limit;
    const char* want;
  };
  for (const Case& c : {
           Case{"missing.txt", kNoSizeLimit, "open missing.txt: no such file or directory"},
           Case{"f.txt", 10, "read f.txt: file too large"},
           Case{".", kNoSizeLimit, "read .: is a directory"},
       }) {
    SCOPED_TRACE(c.path);
    auto failed = ReadFile(c.path, c.limit);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), c.want);
  }
  EXPECT_TRUE(IsNotExist(ReadFile("missing.txt").error()));
}

TEST_F(FsTest, ReadFileReadsSpecialFilesWithoutWaiting) {
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  ASSERT_EQ(::mkfifo("held", 0600), 0);
  // A writer that keeps the FIFO open: reading must not wait for it to write or close.
  int writer = ::open("held", O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  struct Case {
    const char* path;
    const char* text;   // the content, when reading succeeds
    const char* error;  // else the error
  };
  for (const Case& c : {
           Case{"fifo", "", nullptr},
           Case{"/dev/null", "", nullptr},
           Case{"/dev/zero", nullptr, "read /dev/zero: file too large"},
           Case{"held", nullptr, "read held: resource temporarily unavailable"},
       }) {
    SCOPED_TRACE(c.path);
    auto got = ReadFile(c.path, 1 << 20);
    if (c.text != nullptr) {
      ASSERT_TRUE(got) << got.error().message();
      EXPECT_EQ(*got, c.text);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message(), c.error);
    }
  }
  // Data without an end is not taken as the whole file either.
  ASSERT_EQ(::write(writer, "abc", 3), 3);
  auto partial = ReadFile("held", 16);
  ASSERT_FALSE(partial);
  EXPECT_EQ(partial.error().message(), "read held: resource temporarily unavailable");
  ::close(writer);
}

TEST_F(FsTest, StatDoesNotExist) {
  auto info = Stat("nope");
  ASSERT_FALSE(info);
  EXPECT_EQ(info.error().message(), "stat nope: no such file or directory");
  EXPECT_TRUE(IsNotExist(info.error()));
  ASSERT_EQ(::symlink("nope", "dangling"), 0);
  EXPECT_EQ(Lstat("dangling")->type, FileType::Symlink);
  EXPECT_TRUE(IsNotExist(Stat("dangling").error()));
}

TEST_F(FsTest, MkdirAllCreatesEveryParentWithTheMode) {
  ScopedUmask umask(0);
  ASSERT_TRUE(MkdirAll("a/b//c/", 0755));
  for (const char* path : {"a", "a/b", "a/b/c"}) EXPECT_EQ(permissions(path), 0755u) << path;
  EXPECT_TRUE(MkdirAll("a/b/c"));  // existing: fine
  EXPECT_TRUE(MkdirAll(dir() + "/abs/x"));
}

TEST_F(FsTest, MkdirAllNamesTheFailingComponent) {
  WriteFile("a/file", "x");
  struct Case {
    const char* path;
    const char* want;
  };
  for (const Case& c : {
           Case{"a/file", "mkdir a/file: not a directory"},
           Case{"a/file/x/y", "mkdir a/file: not a directory"},
       }) {
    auto made = MkdirAll(c.path);
    ASSERT_FALSE(made) << c.path;
    EXPECT_EQ(made.error().message(), c.want);
  }
  ASSERT_EQ(::symlink("nowhere/x", "dangling"), 0);
  EXPECT_EQ(MkdirAll("dangling").error().message(), "mkdir dangling: file exists");
}

TEST_F(FsTest, MakeTempDir) {
  testing::ScopedEnv env;
  env.Set("TMPDIR", dir());
  EXPECT_EQ(TempDir(), dir());
  auto first = MakeTempDir("", "nfs_mount_");
  auto second = MakeTempDir("", "nfs_mount_");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  const std::string prefix = dir() + "/nfs_mount_";
  ASSERT_EQ(first->rfind(prefix, 0), 0u) << *first;
  std::string suffix = first->substr(prefix.size());
  EXPECT_FALSE(suffix.empty());
  EXPECT_EQ(suffix.find_first_not_of("0123456789"), std::string::npos) << suffix;
  EXPECT_EQ(permissions(*first), 0700u);

  env.Set("TMPDIR", "");
  EXPECT_EQ(TempDir(), "/tmp");
  auto missing = MakeTempDir(dir() + "/missing/", "nfs_mount_");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "mkdirtemp " + dir() + "/missing/nfs_mount_*: no such file or directory");
}

TEST_F(FsTest, ListDirGivesEachEntrysOwnTypeInByteOrder) {
  WriteFile("d/b", "");
  WriteFile("d/.hidden", "");
  WriteFile("d/ab", "");
  ASSERT_TRUE(MkdirAll("d/abc"));
  ASSERT_TRUE(MkdirAll("d/B"));
  ASSERT_EQ(::symlink("abc", "d/a-link"), 0);
  auto entries = ListDir("d");
  ASSERT_TRUE(entries);
  std::string got;
  for (const DirEntry& e : *entries) {
    got += e.name + ":" + std::to_string(static_cast<int>(e.type)) + " ";
  }
  // Regular 0, Directory 1, Symlink 2.
  EXPECT_EQ(got, ".hidden:0 B:1 a-link:2 ab:0 abc:1 b:0 ");

  auto missing = ListDir("nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "open nope: no such file or directory");
  EXPECT_EQ(ListDir("d/b").error().message(), "open d/b: not a directory");
}

// The names ListDirNames gives, each followed by a line feed, or the error's text.
std::string namesOf(const std::string& path) {
  auto names = ListDirNames(path);
  if (!names) return names.error().message();
  std::string lines;
  names->ForEachName([&lines](std::string_view name) {
    lines.append(name);
    lines += '\n';
  });
  return lines;
}

TEST_F(FsTest, ListDirNamesGivesEveryEntryInByteOrder) {
  for (const char* name : {"b", ".hidden", "ab", "B", "a", "a b", "镜像"})
    WriteFile(std::string("d/") + name, "");
  ASSERT_TRUE(MkdirAll("d/abc"));
  ASSERT_EQ(::symlink("/nonexistent", "d/a-link"), 0);
  EXPECT_EQ(namesOf("d"), ".hidden\nB\na\na b\na-link\nab\nabc\nb\n镜像\n");

  ASSERT_TRUE(MkdirAll("empty"));
  EXPECT_EQ(namesOf("empty"), "");
  EXPECT_EQ(namesOf("nope"), "open nope: no such file or directory");
  EXPECT_EQ(namesOf("d/b"), "open d/b: not a directory");
}

TEST_F(FsTest, ForEachEntryGivesNamesAndOwnTypesAndStopsAtAnError) {
  WriteFile("d/file", "");
  ASSERT_TRUE(MkdirAll("d/dir"));
  ASSERT_EQ(::symlink("dir", "d/link"), 0);
  ASSERT_EQ(::mkfifo("d/fifo", 0600), 0);
  std::vector<std::string> got;
  auto walked = ForEachEntry("d", [&](std::string_view name, FileType type) {
    got.push_back(std::string(name) + ":" + std::to_string(static_cast<int>(type)));
    return base::Result<void>{};
  });
  ASSERT_TRUE(walked);
  std::sort(got.begin(), got.end());
  // Regular 0, Directory 1, Symlink 2, Other 3.
  EXPECT_EQ(got, (std::vector<std::string>{"dir:1", "fifo:3", "file:0", "link:2"}));

  int visits = 0;
  auto stopped = ForEachEntry("d", [&](std::string_view, FileType) -> base::Result<void> {
    ++visits;
    return base::Error("found it");
  });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().message(), "found it");
  EXPECT_EQ(visits, 1);

  auto none = [](std::string_view, FileType) { return base::Result<void>{}; };
  EXPECT_EQ(ForEachEntry("nope", none).error().message(), "open nope: no such file or directory");
  EXPECT_EQ(ForEachEntry("d/file", none).error().message(), "open d/file: not a directory");
}

std::vector<std::string> namesOf(const DirNames& names) {
  std::vector<std::string> got;
  names.ForEachName([&got](std::string_view name) { got.emplace_back(name); });
  return got;
}

TEST_F(FsTest, ListDirNamesSortsByteByByte) {
  for (const char* name : {"b", ".hidden", "ab", "B", "a", "a b", "镜像", "a\nb", "\xff", "Z"}) {
    WriteFile(std::string("d/") + name, "");
  }
  ASSERT_TRUE(MkdirAll("d/abc"));
  ASSERT_EQ(::symlink("/nonexistent", "d/a-link"), 0);
  auto names = ListDirNames("d");
  ASSERT_TRUE(names);
  // A name with a line feed stays one name; bytes above 0x7f come after ASCII.
  EXPECT_EQ(namesOf(*names),
            (std::vector<std::string>{".hidden", "B", "Z", "a", "a\nb", "a b", "a-link", "ab",
                                      "abc", "b", "镜像", "\xff"}));
  EXPECT_EQ(names->size(), 12u);
  EXPECT_EQ(names->bytes(), 35u);

  ASSERT_TRUE(MkdirAll("empty"));
  EXPECT_EQ(ListDirNames("empty")->size(), 0u);
  EXPECT_EQ(ListDirNames("nope").error().message(), "open nope: no such file or directory");
  EXPECT_EQ(ListDirNames("d/b").error().message(), "open d/b: not a directory");
}

TEST_F(FsTest, ListDirNamesKeepsLongNamesWholeAcrossBlocks) {
  // 249-byte names, enough of them to fill several blocks; made in reverse order.
  constexpr int kNames = 9000;
  ASSERT_TRUE(MkdirAll("d"));
  std::vector<std::string> want;
  for (int i = kNames - 1; i >= 0; --i) {
    char number[16];
    std::snprintf(number, sizeof number, "%06d", i);
    std::string name = std::string(243, 'n') + number;
    if (i % 3 == 0) name.resize(200 + i % 49);  // a prefix of its neighbours
    UniqueFd file(::open(("d/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(file) << name;
    want.push_back(name);
  }
  std::sort(want.begin(), want.end());
  want.erase(std::unique(want.begin(), want.end()), want.end());
  auto names = ListDirNames("d");
  ASSERT_TRUE(names);
  EXPECT_EQ(namesOf(*names), want);
}

}  // namespace
}  // namespace vexmar::utils
