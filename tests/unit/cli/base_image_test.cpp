#include "cli/base_image.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_mounts.hpp"
#include "support/fake_runner.hpp"
#include "support/log_capture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir_test.hpp"
#include "utils/fs.hpp"
#include "utils/interrupt.hpp"

namespace vexmar::cli {
namespace {

using Lines = std::vector<std::string>;
using Argv = std::vector<std::string>;

constexpr char kDefault42[] = "Halvora-Server-4.2-5.10.0-182.0.0.95.hv42-20240611-x86_64";
constexpr char kSource[] = "images.test:/data/export";

// "$I", "$M", "$O" and "$T" in `text` stand for the imgversion, motd and os-release paths and
// the temporary directory.
class BaseImageTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(utils::MkdirAll(Path("tmp")));
    env_.Set("TMPDIR", Path("tmp"));
    files_ = HostFiles{Path("imgversion"), Path("motd"), Path("os-release")};
    conf_.base_nfs_server.url = "images.test";
    conf_.base_nfs_server.remote_dir = "/data/export";
  }

  std::string Expand(std::string text) const {
    const std::pair<const char*, std::string> tokens[] = {{"$I", files_.imgversion},
                                                          {"$M", files_.motd},
                                                          {"$O", files_.os_release},
                                                          {"$T", Path("tmp")}};
    for (const auto& [token, value] : tokens) {
      for (std::size_t at; (at = text.find(token)) != std::string::npos;) {
        text.replace(at, 2, value);
      }
    }
    return text;
  }
  Lines Expand(const Lines& lines) const {
    Lines out;
    for (const std::string& line : lines) out.push_back(Expand(line));
    return out;
  }

  // Writes `text` to `path`, or removes `path` when there is no text.
  void Put(const std::string& path, const std::optional<std::string>& text) const {
    if (text) {
      WriteFile(path.substr(dir().size() + 1), *text);
    } else {
      ::unlink(path.c_str());
    }
  }

  // Scripts a successful mount whose export lists `entries` ("d:" directory, "f:" file,
  // "l:" link to a directory), then a successful unmount.
  void ScriptMount(const std::vector<std::string>& entries, int umount_status = 0) {
    runner_.PushExit(1);  // findmnt: nothing mounted yet
    runner_.Push(utils::RunOutput::Finished("", utils::ExitStatus::Exited(0)),
                 [this, entries](const utils::Command& mount) {
                   mounts_.Mount(mount.argv.back());
                   fillExport(mount.argv.back(), entries);
                 });
    runner_.Push(utils::RunOutput::Finished(umount_status == 0 ? "" : "umount: target is busy.\n",
                                            utils::ExitStatus::Exited(umount_status)),
                 [this, umount_status](const utils::Command& umount) {
                   if (umount_status != 0) return;
                   // The export's entries vanish with the mount, as they would.
                   mounts_.Unmount(umount.argv.back());
                   static_cast<void>(utils::RemoveAll(umount.argv.back() + "/"));
                   ::mkdir(umount.argv.back().c_str(), 0700);
                 });
  }
  void ScriptFailedMount() {
    runner_.PushExit(1);
    runner_.PushExit(32, "mount.nfs: access denied\n");
  }

  static void fillExport(const std::string& dir, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
      std::string path = dir + "/" + entry.substr(2);
      switch (entry[0]) {
        case 'd':
          ASSERT_TRUE(utils::MkdirAll(path));
          break;
        case 'f': {
          std::FILE* file = std::fopen(path.c_str(), "w");
          ASSERT_NE(file, nullptr);
          std::fclose(file);
          break;
        }
        case 'l':
          ASSERT_EQ(::symlink("/", path.c_str()), 0);
          break;
      }
    }
  }

  std::vector<std::string> TempEntries() const {
    std::vector<std::string> names;
    auto entries = utils::ListDir(Path("tmp"));
    EXPECT_TRUE(entries);
    if (entries) {
      for (const utils::DirEntry& entry : *entries) names.push_back(entry.name);
    }
    return names;
  }

  testing::ScopedEnv env_;
  testing::LogCapture log_;
  testing::FakeRunner runner_;
  testing::FakeMounts mounts_;
  HostFiles files_;
  config::Config conf_;
};

TEST_F(BaseImageTest, GetBaseImgNameTakesTheFirstNameCleaned) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    const char* want;  // the name, or the error's text
    bool ok;
    Lines logs;
  };
  const Lines attempt = {"info: 尝试从文件$I获取基础镜像名称"};
  for (const Case& c : {
           Case{"several names, first wins",
                "build info\nHalvora-Server-4.2-a.qcow2 x\nqorvix2.2-b.qcow2\n",
                "Halvora-Server-4.2-a", true, attempt},
           Case{"qcow2 cut", "qorvix2.2-xyz.qcow2", "qorvix2.2-xyz", true, attempt},
           Case{"qcow2 cut before sqfs", "Halvora-Server-4.2-a.sqfs.qcow2\n",
                "Halvora-Server-4.2-a", true, attempt},
           Case{"only the first of each cut", "qorvix-a.qcow2.qcow2.sqfs.sqfs",
                "qorvix-a.qcow2.sqfs", true, attempt},
           Case{"inside a longer word", "xHalvora-Server-4.2-a\tmore", "Halvora-Server-4.2-a", true,
                attempt},
           Case{"family word alone",
                "Halvora-Server\nqorvix \n",
                "无法从文件内容中提取基础镜像名称",
                false,
                {attempt[0], "warn: 无法从文件$I内容中提取基础镜像名称"}},
           Case{"missing file",
                std::nullopt,
                "open $I: no such file or directory",
                false,
                {attempt[0], "warn: 读取$I失败:open $I: no such file or directory"}},
       }) {
    SCOPED_TRACE(c.name);
    testing::LogCapture log;
    Put(files_.imgversion, c.content);
    base::Result<std::string> got = getBaseImgName(files_.imgversion);
    ASSERT_EQ(got.has_value(), c.ok);
    EXPECT_EQ(c.ok ? *got : got.error().message(), Expand(c.want));
    EXPECT_EQ(log.Lines(), Expand(c.logs));
  }
}

TEST_F(BaseImageTest, GetBaseImgNameRefusesAHugeFile) {
  Put(files_.imgversion, std::string(kMaxHostFileBytes, 'x') + "Halvora-Server-4.2-a");
  base::Result<std::string> got = getBaseImgName(files_.imgversion);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message(), Expand("read $I: file too large"));
}

TEST_F(BaseImageTest, GetOSVersionTakesTheFirstQuotedValue) {
  struct Case {
    std::optional<std::string> content;
    const char* want;
    bool ok;
  };
  for (const Case& c : {
           Case{"NAME=\"Halvora Server\"\nVERSION_ID=\"4.2\"\nVERSION_ID=\"2.2\"\n", "4.2", true},
           Case{"PRETTY=x VERSION_ID=\"5.0\"", "5.0", true},
           Case{"VERSION_ID=4.2\n", "未找到VERSION_ID字段", false},
           Case{std::nullopt, "open $O: no such file or directory", false},
       }) {
    SCOPED_TRACE(c.content.value_or("(missing)"));
    testing::LogCapture log;
    Put(files_.os_release, c.content);
    base::Result<std::string> got = getOSVersion(files_.os_release);
    ASSERT_EQ(got.has_value(), c.ok);
    EXPECT_EQ(c.ok ? *got : got.error().message(), Expand(c.want));
    EXPECT_EQ(log.Lines(), Lines{});
  }
}

struct HostCase {
  const char* name;
  std::optional<std::string> imgversion;
  std::optional<std::string> motd;
  std::optional<std::string> os_release;
  std::optional<std::vector<std::string>> export_entries;  // none: the mount fails
  std::string want;
  Lines logs;
};

const char kMountFailed[] =
    "error: 解析基础镜像失败:挂载NFS失败: mount nfs fail. err: exit status 32, output: mount.nfs: "
    "access denied\n";

// Host files, cross-check, export listing and fallback, each row run from scratch.
const HostCase kHostCases[] = {
    {"name confirmed by a longer directory name",
     "Halvora-Server-4.2-a.qcow2\n",
     std::nullopt,
     "VERSION_ID=\"4.2\"\n",
     std::vector<std::string>{"d:Halvora-Server-4.2-a-full", "d:z"},
     "Halvora-Server-4.2-a",
     {"info: 尝试从文件$I获取基础镜像名称"}},
    {"motd after a missing imgversion",
     std::nullopt,
     "Welcome to qorvix2.2-b.sqfs\n",
     "VERSION_ID=\"2.2\"\n",
     std::vector<std::string>{"d:qorvix2.2-b"},
     "qorvix2.2-b",
     {"info: 尝试从文件$I获取基础镜像名称", "warn: 读取$I失败:open $I: no such file or directory",
      "info: 尝试从文件$M获取基础镜像名称"}},
    {"no name anywhere: unknown, then the default",
     "nothing here\n",
     std::nullopt,
     "VERSION_ID=\"4.2\"\n",
     std::vector<std::string>{"d:Halvora-Server-4.4-x"},
     kDefault42,
     {"info: 尝试从文件$I获取基础镜像名称", "warn: 无法从文件$I内容中提取基础镜像名称",
      "info: 尝试从文件$M获取基础镜像名称", "warn: 读取$M失败:open $M: no such file or directory",
      "error: 获取基础镜像名称失败:open $M: no such file or directory",
      "warn: 基础镜像名称与$O中的版本号不一致，使用$O中的版本号",
      "info: 未找到匹配镜像，使用默认值"}},
    {"name of another version: unknown, then the default",
     "Halvora-Server-2.6-x",
     std::nullopt,
     "VERSION_ID=\"4.2\"",
     std::vector<std::string>{"d:Halvora-Server-2.6-x"},
     kDefault42,
     {"info: 尝试从文件$I获取基础镜像名称",
      "warn: 基础镜像名称与$O中的版本号不一致，使用$O中的版本号",
      "info: 未找到匹配镜像，使用默认值"}},
    {"unknown matched by a directory",
     "qorvix2.2-a",
     std::nullopt,
     "VERSION_ID=\"4.2\"",
     std::vector<std::string>{"d:unknown-old"},
     "unknown",
     {"info: 尝试从文件$I获取基础镜像名称",
      "warn: 基础镜像名称与$O中的版本号不一致，使用$O中的版本号"}},
    {"files and links never match",
     "Halvora-Server-4.2-a",
     std::nullopt,
     "VERSION_ID=\"4.2\"",
     std::vector<std::string>{"f:Halvora-Server-4.2-a", "l:Halvora-Server-4.2-a-link"},
     kDefault42,
     {"info: 尝试从文件$I获取基础镜像名称", "info: 未找到匹配镜像，使用默认值"}},
    {"unquoted version: no cross-check, no fallback",
     "Halvora-Server-2.6-a",
     std::nullopt,
     "VERSION_ID=4.2\n",
     std::vector<std::string>{},
     "Halvora-Server-2.6-a",
     {"info: 尝试从文件$I获取基础镜像名称", "warn: $O解析基础镜像失败:未找到VERSION_ID字段",
      "info: 未找到匹配镜像，使用默认值",
      "error: 解析基础镜像失败:获取系统版本失败: 未找到VERSION_ID字段"}},
    {"missing os-release",
     "Halvora-Server-4.2-a",
     std::nullopt,
     std::nullopt,
     std::vector<std::string>{"d:Halvora-Server-4.2-a"},
     "Halvora-Server-4.2-a",
     {"info: 尝试从文件$I获取基础镜像名称",
      "warn: $O解析基础镜像失败:open $O: no such file or directory"}},
    {"version outside the tables",
     "qorvix-z",
     std::nullopt,
     "VERSION_ID=\"5.0\"",
     std::vector<std::string>{"d:other"},
     "qorvix-z",
     {"info: 尝试从文件$I获取基础镜像名称", "info: 未找到匹配镜像，使用默认值",
      "error: 解析基础镜像失败:未知的系统版本: 5.0"}},
    {"mount fails: the detected name stays",
     "Halvora-Server-2.6-a",
     std::nullopt,
     "VERSION_ID=\"2.6\"",
     std::nullopt,
     "Halvora-Server-2.6-a",
     {"info: 尝试从文件$I获取基础镜像名称", kMountFailed}},
    {"mount fails: unknown stays",
     std::nullopt,
     std::nullopt,
     "VERSION_ID=\"4.2\"",
     std::nullopt,
     "unknown",
     {"info: 尝试从文件$I获取基础镜像名称", "warn: 读取$I失败:open $I: no such file or directory",
      "info: 尝试从文件$M获取基础镜像名称", "warn: 读取$M失败:open $M: no such file or directory",
      "error: 获取基础镜像名称失败:open $M: no such file or directory",
      "warn: 基础镜像名称与$O中的版本号不一致，使用$O中的版本号", kMountFailed}},
};

TEST_F(BaseImageTest, UpdateConfBaseImgNameOverHostFilesAndExports) {
  for (const HostCase& c : kHostCases) {
    SCOPED_TRACE(c.name);
    testing::LogCapture log;
    runner_ = testing::FakeRunner();
    mounts_ = testing::FakeMounts();  // inode numbers come back: no row sees another's mounts
    Put(files_.imgversion, c.imgversion);
    Put(files_.motd, c.motd);
    Put(files_.os_release, c.os_release);
    if (c.export_entries) {
      ScriptMount(*c.export_entries);
    } else {
      ScriptFailedMount();
    }
    conf_.base_image = "from the template";

    updateConfBaseImgName(conf_, files_, runner_, mounts_);

    EXPECT_EQ(conf_.base_image, c.want);
    EXPECT_EQ(log.Lines(), Expand(c.logs));
    EXPECT_EQ(runner_.pending(), 0u);
    ASSERT_GE(runner_.calls().size(), 2u);
    const Argv& mount = runner_.calls()[1].argv;
    ASSERT_EQ(mount.size(), 7u);
    EXPECT_EQ(Argv(mount.begin(), mount.end() - 1),
              (Argv{"sudo", "mount", "-t", "nfs", "-v", kSource}));
    EXPECT_EQ(mount.back().rfind(Path("tmp") + "/nfs_mount_", 0), 0u) << mount.back();
    EXPECT_EQ(TempEntries(), Lines{});
  }
}

TEST_F(BaseImageTest, CleanUpUnmountsOnlyWhatWasMountedAndKeepsABusyMount) {
  conf_.base_image = "Halvora-Server-4.2-a";
  Put(files_.os_release, "VERSION_ID=\"4.2\"");

  ScriptFailedMount();
  EXPECT_FALSE(resolveBaseImage(conf_, files_.os_release, runner_, mounts_));
  EXPECT_EQ(runner_.calls().size(), 2u) << "no umount after a failed mount";
  EXPECT_EQ(TempEntries(), Lines{});

  runner_ = testing::FakeRunner();
  mounts_ = testing::FakeMounts();
  ScriptMount({"d:Halvora-Server-4.2-a"}, /*umount_status=*/32);
  EXPECT_TRUE(resolveBaseImage(conf_, files_.os_release, runner_, mounts_));
  ASSERT_EQ(runner_.calls().size(), 3u);
  const std::string dir = runner_.calls()[1].argv.back();
  EXPECT_EQ(runner_.calls()[2].argv, (Argv{"sudo", "umount", dir}));
  // Still mounted as far as we know: the directory and what lies below it stay.
  ASSERT_EQ(TempEntries().size(), 1u);
  EXPECT_EQ(Path("tmp") + "/" + TempEntries()[0], dir);
  EXPECT_TRUE(utils::Stat(dir + "/Halvora-Server-4.2-a"));
}

// A signal while the export is mounted: the process dies of it only after the unmount and the
// removal of the temporary directory, and identification goes no further.
TEST_F(BaseImageTest, InterruptEndsTheProcessOnlyAfterCleanUp) {
  conf_.base_image = "Halvora-Server-4.2-a";
  Put(files_.os_release, "VERSION_ID=\"4.2\"");
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    runner_ = testing::FakeRunner();
    mounts_ = testing::FakeMounts();
    runner_.PushExit(1);
    runner_.Push(utils::RunOutput::Finished("", utils::ExitStatus::Exited(0)),
                 [this, sig](const utils::Command& mount) {
                   mounts_.Mount(mount.argv.back());
                   ::raise(sig);
                 });
    runner_.Push(utils::RunOutput::Finished("", utils::ExitStatus::Exited(0)),
                 [](const utils::Command& umount) {
                   std::fprintf(stderr, "umount;%s;", utils::Stat(umount.argv.back()) ? "dir" : "");
                 });
    EXPECT_EXIT(
        {
          utils::InstallInterruptHandlers();
          static_cast<void>(resolveBaseImage(conf_, files_.os_release, runner_, mounts_));
          std::fprintf(stderr, "survived");
          std::_Exit(0);
        },
        ::testing::KilledBySignal(sig), "^umount;dir;$");
    EXPECT_EQ(TempEntries(), Lines{});
  }
}

TEST_F(BaseImageTest, ResolveBaseImageErrorsKeepTheName) {
  conf_.base_image = "Halvora-Server-4.2-a";
  Put(files_.os_release, "VERSION_ID=\"4.2\"");

  env_.Set("TMPDIR", Path("missing"));
  base::Result<void> got = resolveBaseImage(conf_, files_.os_release, runner_, mounts_);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message().rfind("创建临时挂载点失败: mkdirtemp " + Path("missing"), 0), 0u)
      << got.error().message();
  EXPECT_NE(got.error().cause(), nullptr);
  EXPECT_TRUE(runner_.calls().empty());

  // The mount point vanishes as the tool mounts: no mount is there to trust, and nothing is
  // unmounted.
  env_.Set("TMPDIR", Path("tmp"));
  runner_.PushExit(1);
  runner_.Push(utils::RunOutput::Finished("", utils::ExitStatus::Exited(0)),
               [this](const utils::Command& mount) {
                 mounts_.Mount(mount.argv.back());
                 ::rmdir(mount.argv.back().c_str());
               });
  got = resolveBaseImage(conf_, files_.os_release, runner_, mounts_);
  ASSERT_FALSE(got);
  const std::string dir = runner_.calls()[1].argv.back();
  EXPECT_EQ(got.error().message(), "挂载NFS失败: mount nfs fail. err: nothing is mounted on " + dir +
                                       " after the mount, output: ");
  EXPECT_EQ(runner_.calls().size(), 2u);
  EXPECT_EQ(conf_.base_image, "Halvora-Server-4.2-a");
}

}  // namespace
}  // namespace vexmar::cli
