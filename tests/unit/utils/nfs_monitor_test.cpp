#include "utils/nfs_monitor.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/fake_runner.hpp"
#include "support/temp_dir_test.hpp"

namespace vexmar::utils {
namespace {

using Argv = std::vector<std::string>;

class NfsMonitorTest : public testing::TempDirTest {
 protected:
  static bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }

  testing::FakeRunner runner_;
};

TEST_F(NfsMonitorTest, IsMountPointMountedByFindmntStatus) {
  struct Case {
    const char* name;
    void (*script)(testing::FakeRunner&);
    bool want_mounted;
    const char* want_error;
  };
  for (const Case& c : {
           Case{"mounted", [](testing::FakeRunner& r) { r.PushExit(0, "TARGET ...\n"); }, true, ""},
           Case{"not mounted", [](testing::FakeRunner& r) { r.PushExit(1); }, false, ""},
           Case{"other status", [](testing::FakeRunner& r) { r.PushExit(2); }, false,
                "exit status 2"},
           Case{"signal", [](testing::FakeRunner& r) { r.PushSignal(SIGKILL); }, false,
                "signal: killed"},
           Case{"missing tool", [](testing::FakeRunner& r) { r.PushNotFound("findmnt"); }, false,
                "exec: \"findmnt\": executable file not found in $PATH"},
       }) {
    SCOPED_TRACE(c.name);
    testing::FakeRunner runner;
    c.script(runner);
    auto mounted = isMountPointMounted("/mnt/x/", runner);
    if (*c.want_error == '\0') {
      ASSERT_TRUE(mounted);
      EXPECT_EQ(*mounted, c.want_mounted);
    } else {
      ASSERT_FALSE(mounted);
      EXPECT_EQ(mounted.error().message(), c.want_error);
    }
    ASSERT_EQ(runner.calls().size(), 1u);
    EXPECT_EQ(runner.calls()[0].argv, (Argv{"findmnt", "/mnt/x/"}));
    EXPECT_EQ(runner.calls()[0].output, Output::Discard);
  }
}

TEST_F(NfsMonitorTest, MountCreatesMissingParentsThenMounts) {
  mode_t old_mask = ::umask(0);
  runner_.PushExit(1);
  runner_.PushExit(0, "mount.nfs: timeout set\n");
  auto mounted = MountNFS(":/data/images", "a/b/mnt", runner_);
  ::umask(old_mask);
  ASSERT_TRUE(mounted) << mounted.error().message();
  EXPECT_EQ(runner_.argvs(), (std::vector<Argv>{
                                 {"findmnt", "a/b/mnt"},
                                 {"sudo", "mount", "-t", "nfs", "-v", ":/data/images", "a/b/mnt"},
                             }));
  EXPECT_EQ(runner_.calls()[1].output, Output::Combined);
  for (const char* path : {"a", "a/b", "a/b/mnt"}) {
    struct stat st;
    ASSERT_EQ(::stat(path, &st), 0) << path;
    EXPECT_EQ(st.st_mode & 07777, 0755u) << path;
  }
}

TEST_F(NfsMonitorTest, StaleMountIsClearedAndTheDirectoryMadeAfresh) {
  WriteFile("mnt/left-over", "old");
  runner_.PushExit(0);  // findmnt: mounted
  runner_.PushExit(0);  // umount
  runner_.Push(RunOutput::Finished("", ExitStatus::Exited(0)), [this](const Command&) {
    EXPECT_FALSE(exists("mnt/left-over"));
    EXPECT_TRUE(exists("mnt"));
  });
  ASSERT_TRUE(MountNFS("host:/r", "mnt", runner_));
  EXPECT_EQ(runner_.argvs(), (std::vector<Argv>{
                                 {"findmnt", "mnt"},
                                 {"sudo", "umount", "mnt"},
                                 {"sudo", "mount", "-t", "nfs", "-v", "host:/r", "mnt"},
                             }));
}

TEST_F(NfsMonitorTest, StaleMountThatWillNotUnmount) {
  WriteFile("mnt/export-file", "");
  runner_.PushExit(0);
  runner_.PushExit(32, "umount: mnt: target is busy.\n");
  auto mounted = MountNFS("host:/r", "mnt", runner_);
  ASSERT_FALSE(mounted);
  EXPECT_EQ(
      mounted.error().message(),
      "unmount existing nfs failed: 卸载nfs失败: exit status 32, 输出: umount: mnt: target is "
      "busy.\n");
  EXPECT_EQ(runner_.calls().size(), 2u);
  EXPECT_TRUE(exists("mnt/export-file"));
}

TEST_F(NfsMonitorTest, UnansweredFindmntStillMounts) {
  runner_.PushNotFound("findmnt");
  runner_.PushExit(0);
  ASSERT_TRUE(MountNFS("host:/r", "mnt", runner_));
  EXPECT_EQ(runner_.calls().size(), 2u);
  EXPECT_TRUE(exists("mnt"));
}

TEST_F(NfsMonitorTest, FailedMountKeepsOutputVerbatimAndTheDirectory) {
  struct Case {
    void (*script)(testing::FakeRunner&);
    const char* want;
  };
  for (const Case& c : {
           Case{[](testing::FakeRunner& r) {
                  r.PushExit(32, "mount.nfs: trying 10.0.0.1\nmount.nfs: access denied\n");
                },
                "mount nfs fail. err: exit status 32, output: mount.nfs: trying 10.0.0.1\n"
                "mount.nfs: access denied\n"},
           Case{[](testing::FakeRunner& r) { r.PushSignal(SIGTERM); },
                "mount nfs fail. err: signal: terminated, output: "},
           Case{
               [](testing::FakeRunner& r) { r.PushNotFound("sudo"); },
               "mount nfs fail. err: exec: \"sudo\": executable file not found in $PATH, output: "},
       }) {
    SCOPED_TRACE(c.want);
    testing::FakeRunner runner;
    runner.PushExit(1);
    c.script(runner);
    auto mounted = MountNFS("host:/r", "fresh/mnt", runner);
    ASSERT_FALSE(mounted);
    EXPECT_EQ(mounted.error().message(), c.want);
    EXPECT_TRUE(exists("fresh/mnt"));
  }
}

TEST_F(NfsMonitorTest, CreationErrorIsReturnedUnchanged) {
  ASSERT_EQ(::symlink("nowhere/x", "dangling"), 0);
  runner_.PushExit(1);
  auto mounted = MountNFS("host:/r", "dangling", runner_);
  ASSERT_FALSE(mounted);
  EXPECT_EQ(mounted.error().message(), "mkdir dangling: file exists");
  EXPECT_EQ(runner_.calls().size(), 1u);  // no mount tried
}

TEST_F(NfsMonitorTest, UnmountRemovesTheDirectory) {
  WriteFile("mnt/sub/file", "");
  runner_.PushExit(0);
  ASSERT_TRUE(UnmountNFS("mnt", runner_));
  EXPECT_EQ(runner_.argvs(), (std::vector<Argv>{{"sudo", "umount", "mnt"}}));
  EXPECT_EQ(runner_.calls()[0].output, Output::Combined);
  EXPECT_FALSE(exists("mnt"));

  runner_.PushExit(0);  // already gone: removal has nothing to do
  EXPECT_TRUE(UnmountNFS("mnt", runner_));
}

TEST_F(NfsMonitorTest, UnmountFailures) {
  WriteFile("mnt/file", "");
  runner_.PushExit(32, "umount: mnt: not mounted.\n");
  auto unmounted = UnmountNFS("mnt", runner_);
  ASSERT_FALSE(unmounted);
  EXPECT_EQ(unmounted.error().message(),
            "卸载nfs失败: exit status 32, 输出: umount: mnt: not mounted.\n");
  EXPECT_TRUE(exists("mnt/file"));

  runner_.PushExit(0);
  auto not_removed = UnmountNFS(".", runner_);
  ASSERT_FALSE(not_removed);
  EXPECT_EQ(not_removed.error().message(), "删除路径失败: remove .: invalid argument");
}

}  // namespace
}  // namespace vexmar::utils
