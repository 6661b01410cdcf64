#include "utils/nfs_monitor.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_mounts.hpp"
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

  // A mount that really lands on `dir`, as far as `mounts_` can tell.
  void PushMount(std::string output = "") {
    runner_.Push(RunOutput::Finished(std::move(output), ExitStatus::Exited(0)),
                 [this](const Command& mount) { mounts_.Mount(mount.argv.back()); });
  }
  void PushUmount() {
    runner_.Push(RunOutput::Finished("", ExitStatus::Exited(0)),
                 [this](const Command& umount) { mounts_.Unmount(umount.argv.back()); });
  }

  testing::FakeRunner runner_;
  testing::FakeMounts mounts_;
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
           Case{"findmnt says yes of no mount target",
                [](testing::FakeRunner& r) { r.PushExit(0); }, false, ""},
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
    testing::FakeMounts mounts;
    ASSERT_TRUE(MkdirAll("mnt/x"));
    if (std::string_view(c.name) == "mounted") mounts.Mount("mnt/x");
    c.script(runner);
    auto mounted = isMountPointMounted("mnt/x/", runner, mounts);
    if (*c.want_error == '\0') {
      ASSERT_TRUE(mounted);
      EXPECT_EQ(*mounted, c.want_mounted);
    } else {
      ASSERT_FALSE(mounted);
      EXPECT_EQ(mounted.error().message(), c.want_error);
    }
    ASSERT_EQ(runner.calls().size(), 1u);
    EXPECT_EQ(runner.calls()[0].argv, (Argv{"findmnt", "mnt/x/"}));
    EXPECT_EQ(runner.calls()[0].output, Output::Discard);
  }
}

TEST_F(NfsMonitorTest, MountCreatesMissingParentsThenMounts) {
  mode_t old_mask = ::umask(0);
  runner_.PushExit(1);
  PushMount("mount.nfs: timeout set\n");
  auto mounted = MountNFS(":/data/images", "a/b/mnt", runner_, mounts_);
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
  ASSERT_TRUE(MkdirAll("mnt"));
  mounts_.Mount("mnt");
  runner_.PushExit(0);  // findmnt: mounted
  PushUmount();
  runner_.Push(RunOutput::Finished("", ExitStatus::Exited(0)), [this](const Command& mount) {
    EXPECT_TRUE(exists("mnt"));
    mounts_.Mount(mount.argv.back());
  });
  ASSERT_TRUE(MountNFS("host:/r", "mnt", runner_, mounts_));
  EXPECT_EQ(runner_.argvs(), (std::vector<Argv>{
                                 {"findmnt", "mnt"},
                                 {"sudo", "umount", "mnt"},
                                 {"sudo", "mount", "-t", "nfs", "-v", "host:/r", "mnt"},
                             }));
}

TEST_F(NfsMonitorTest, StaleMountThatWillNotUnmount) {
  WriteFile("mnt/export-file", "");
  mounts_.Mount("mnt");
  runner_.PushExit(0);
  runner_.PushExit(32, "umount: mnt: target is busy.\n");
  auto mounted = MountNFS("host:/r", "mnt", runner_, mounts_);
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
  PushMount();
  ASSERT_TRUE(MountNFS("host:/r", "mnt", runner_, mounts_));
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
    testing::FakeMounts mounts;
    auto mounted = MountNFS("host:/r", "fresh/mnt", runner, mounts);
    ASSERT_FALSE(mounted);
    EXPECT_EQ(mounted.error().message(), c.want);
    EXPECT_TRUE(exists("fresh/mnt"));
  }
}

TEST_F(NfsMonitorTest, CreationErrorIsReturnedUnchanged) {
  ASSERT_EQ(::symlink("nowhere/x", "dangling"), 0);
  runner_.PushExit(1);
  auto mounted = MountNFS("host:/r", "dangling/mnt", runner_, mounts_);
  ASSERT_FALSE(mounted);
  EXPECT_EQ(mounted.error().message(), "mkdir dangling: file exists");
  EXPECT_EQ(runner_.calls().size(), 1u);  // no mount tried
}

TEST_F(NfsMonitorTest, UnmountRemovesTheDirectory) {
  ASSERT_TRUE(MkdirAll("mnt"));
  mounts_.Mount("mnt");
  PushUmount();
  ASSERT_TRUE(UnmountNFS("mnt", runner_, mounts_));
  EXPECT_EQ(runner_.argvs(), (std::vector<Argv>{{"sudo", "umount", "mnt"}}));
  EXPECT_EQ(runner_.calls()[0].output, Output::Combined);
  EXPECT_EQ(runner_.calls()[0].on_interrupt, OnInterrupt::Finish);
  EXPECT_FALSE(exists("mnt"));
}

TEST_F(NfsMonitorTest, UnmountFailures) {
  WriteFile("mnt/file", "");
  mounts_.Mount("mnt");
  runner_.PushExit(32, "umount: mnt: target is busy.\n");
  auto unmounted = UnmountNFS("mnt", runner_, mounts_);
  ASSERT_FALSE(unmounted);
  EXPECT_EQ(unmounted.error().message(),
            "卸载nfs失败: exit status 32, 输出: umount: mnt: target is busy.\n");
  EXPECT_TRUE(exists("mnt/file"));

  // Files that were below the directory before the export hid them are not the export's.
  PushUmount();
  auto not_removed = UnmountNFS("mnt", runner_, mounts_);
  ASSERT_FALSE(not_removed);
  EXPECT_EQ(not_removed.error().message(), "删除路径失败: rmdir mnt: directory not empty");
  EXPECT_TRUE(exists("mnt/file"));
}

// An entry of the root directory may be a mount point in other mount namespaces, which its
// removal would take away: it stays, and the unmount still succeeds, so a stale mount there is
// cleared and mounted again. (/proc is a mount point here too, so even a missed rule could not
// remove it: the rmdir would fail.)
TEST_F(NfsMonitorTest, UnmountKeepsATopLevelDirectory) {
  mounts_.Mount("/proc");
  PushUmount();
  EXPECT_TRUE(UnmountNFS("/proc", runner_, mounts_));
  EXPECT_TRUE(exists("/proc/self"));
}

// What is no mount target of ours is never unmounted, and no configured word reaches a tool as
// an option.
TEST_F(NfsMonitorTest, UnmountRefusesWhatIsNoMountTarget) {
  WriteFile("plain/file", "");
  ASSERT_EQ(::symlink("plain", "link"), 0);
  ASSERT_TRUE(MkdirAll("target"));
  mounts_.Mount("target");
  ASSERT_EQ(::symlink("target", "link-to-mount"), 0);
  for (const char* dir : {"plain", "link", "link-to-mount", "missing", "host:/export", "tmpfs"}) {
    SCOPED_TRACE(dir);
    auto unmounted = UnmountNFS(dir, runner_, mounts_);
    ASSERT_FALSE(unmounted);
    EXPECT_EQ(unmounted.error().message(),
              std::string("卸载nfs失败: ") + dir + " is not a mount point, 输出: ");
  }
  EXPECT_TRUE(runner_.calls().empty());
  EXPECT_TRUE(exists("plain/file"));
}

TEST_F(NfsMonitorTest, ConfiguredWordsNeverBecomeOptions) {
  runner_.PushExit(1);
  PushMount();
  ASSERT_TRUE(MountNFS("host:/r", "-a", runner_, mounts_));
  PushUmount();
  ASSERT_TRUE(UnmountNFS("-a", runner_, mounts_));
  EXPECT_EQ(runner_.argvs(), (std::vector<Argv>{
                                 {"findmnt", "./-a"},
                                 {"sudo", "mount", "-t", "nfs", "-v", "host:/r", "./-a"},
                                 {"sudo", "umount", "./-a"},
                             }));

  testing::FakeRunner untouched;
  for (const char* source : {"-a:/export", "--all:/x", "-o:"}) {
    SCOPED_TRACE(source);
    auto mounted = MountNFS(source, "mnt", untouched, mounts_);
    ASSERT_FALSE(mounted);
    EXPECT_EQ(mounted.error().message(),
              std::string("nfs source \"") + source + "\" begins with \"-\"");
  }
  EXPECT_TRUE(untouched.calls().empty());
  EXPECT_FALSE(exists("mnt"));
}

TEST_F(NfsMonitorTest, MountDirectoryMustBeARealDirectory) {
  WriteFile("file", "");
  ASSERT_TRUE(MkdirAll("real"));
  ASSERT_EQ(::symlink("real", "link"), 0);
  struct Case {
    const char* dir;
    const char* want;
  };
  for (const Case& c : {Case{"link", "mount point link is a symbolic link"},
                        Case{"link/", "mount point link/ is a symbolic link"},
                        Case{"file", "mount point file is not a directory"},
                        Case{"/", "mount point / is the root directory"},
                        Case{"//", "mount point // is the root directory"}}) {
    SCOPED_TRACE(c.dir);
    testing::FakeRunner runner;
    runner.PushExit(1);
    auto mounted = MountNFS("host:/r", c.dir, runner, mounts_);
    ASSERT_FALSE(mounted);
    EXPECT_EQ(mounted.error().message(), c.want);
    EXPECT_EQ(runner.calls().size(), 1u);  // findmnt only
  }
}

// Once mounted, "." would still name the directory below the mount, and "real/sub/.." or
// "real/x/../../real" would walk into the export: such a mount could be neither checked nor
// undone, so no tool runs for it. ".." that does not pass through the mount stays usable.
TEST_F(NfsMonitorTest, MountDirectorySpellingMustLeadToTheMount) {
  ASSERT_TRUE(MkdirAll("real/sub"));
  const std::string too_long = "real/" + std::string(PATH_MAX, 'a');
  // Short enough as written, but not from the working directory.
  const std::string too_long_here = std::string(PATH_MAX - 2, 'a');
  struct Case {
    std::string dir;
    std::string want;  // "" for accepted
  };
  for (const Case& c : {
           Case{".", "mount point . does not end in a name"},
           Case{"./", "mount point ./ does not end in a name"},
           Case{"./.", "mount point ./. does not end in a name"},
           Case{"..", "mount point .. does not end in a name"},
           Case{"real/sub/..", "mount point real/sub/.. does not end in a name"},
           Case{"real/sub/../", "mount point real/sub/../ does not end in a name"},
           Case{"real/.", "mount point real/. does not end in a name"},
           Case{"real/x/../../real",
                "mount point real/x/../../real passes through its own directory"},
           Case{"/a/b/c/../..", "mount point /a/b/c/../.. does not end in a name"},
           Case{"/a/b/c/../../b", "mount point /a/b/c/../../b passes through its own directory"},
           Case{"/a/../b", ""},
           Case{"real/sub/../x", ""},
           Case{"../../x/./y", ""},
           Case{too_long, "mount point " + too_long + ": file name too long"},
           Case{too_long_here, "mount point " + too_long_here + ": file name too long"},
           Case{"../x", ""},
           Case{"./real/./sub", ""},
       }) {
    SCOPED_TRACE(c.dir.substr(0, 40));
    base::Result<void> spelled = CheckMountPointSpelling(c.dir);
    EXPECT_EQ(spelled ? std::string() : spelled.error().message(), c.want);
  }
  testing::FakeRunner untouched;
  auto mounted = MountNFS("host:/r", "real/x/../../real", untouched, mounts_);
  ASSERT_FALSE(mounted);
  EXPECT_TRUE(untouched.calls().empty());
}

TEST_F(NfsMonitorTest, AMountThatDidNotTakeFailsAndRemovesWhatItMade) {
  runner_.PushExit(1);
  runner_.PushExit(0, "mount.nfs: mounted\n");  // says so, but nothing is mounted
  auto mounted = MountNFS("host:/r", "new/mnt", runner_, mounts_);
  ASSERT_FALSE(mounted);
  EXPECT_EQ(mounted.error().message(),
            "mount nfs fail. err: nothing is mounted on new/mnt after the mount, output: "
            "mount.nfs: mounted\n");
  EXPECT_FALSE(exists("new"));
}

}  // namespace
}  // namespace vexmar::utils
