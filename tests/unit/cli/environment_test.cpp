#include "cli/environment.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "build_settings.hpp"
#include "support/fake_runner.hpp"
#include "support/log_capture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir_test.hpp"
#include "utils/fs.hpp"

namespace vexmar::cli {
namespace {

using Lines = std::vector<std::string>;

TEST(AddReportFormats, AppendsHtmlThenJsonWhenMissing) {
  struct Case {
    Lines formats;
    Lines want;
  };
  for (const Case& c : {
           Case{{"html"}, {"html", "json"}},
           Case{{}, {"html", "json"}},
           Case{{"json"}, {"json", "html"}},
           Case{{"HTML"}, {"HTML", "html", "json"}},
           Case{{"xml", "json", "json"}, {"xml", "json", "json", "html"}},
           Case{{"json", "html"}, {"json", "html"}},
           Case{{" html", "htmlx"}, {" html", "htmlx", "html", "json"}},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.formats));
    Lines formats = c.formats;
    AddReportFormats(formats);
    EXPECT_EQ(formats, c.want);
  }
}

TEST(PrepareServerAddress, GivesADottedIpv4Address) {
  PrepareServerAddress();
  in_addr parsed{};
  EXPECT_EQ(::inet_pton(AF_INET, vexmar_server_idc_ip.c_str(), &parsed), 1) << vexmar_server_idc_ip;
  if (std::string_view(build::kSecondaryServerHashed) == "192#0#2#10") {
    EXPECT_EQ(vexmar_server_idc_ip, "192.0.2.10");
  }
}

// updateConf with scripted probe answers; the mount always fails, so base image
// identification logs its fixed lines and keeps the name from the host files.
class UpdateConfTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(utils::MkdirAll(Path("tmp")));
    env_.Set("TMPDIR", Path("tmp"));
    PrepareServerAddress();
    WriteFile("imgversion", "Halvora-Server-4.2-a.qcow2\n");
    WriteFile("os-release", "VERSION_ID=\"4.2\"\n");
    env.files = HostFiles{Path("imgversion"), Path("motd"), Path("os-release")};
    env.runner = &runner_;
    runner_.PushExit(1);
    runner_.PushExit(32, "refused\n");
    conf.base_nfs_server = {"template.host", "/data/export", "/mnt/x/"};
    conf.AI = {false, "template.host:50066"};
    conf.output_format = {"html"};
  }

  // Probes answer for the hosts in `answering`; every probe is recorded.
  void Answering(const Lines& answering) {
    env.ping = [this, answering](const std::string& host) {
      probed.push_back(host);
      for (const std::string& h : answering) {
        if (h == host) return true;
      }
      return false;
    };
  }

  std::string MountSource() const { return runner_.calls().at(1).argv.at(5); }

  testing::ScopedEnv env_;
  testing::LogCapture log;
  testing::FakeRunner runner_;
  HostEnv env;
  config::Config conf;
  Lines probed;
};

const char kMountLog[] =
    "error: 解析基础镜像失败:挂载NFS失败: mount nfs fail. err: exit status 32, output: refused\n";

TEST_F(UpdateConfTest, PrimaryAnswering) {
  const std::string primary = build::kPrimaryServer;
  Answering({primary, vexmar_server_idc_ip});
  updateConf(conf, env);
  EXPECT_EQ(probed, Lines{primary}) << "the secondary is not probed";
  EXPECT_EQ(conf.base_nfs_server.url, primary);
  EXPECT_EQ(MountSource(), primary + ":/data/export");
  EXPECT_EQ(conf.AI.proxy, primary + ":50066");
  EXPECT_TRUE(conf.AI.enable);
  EXPECT_EQ(conf.base_image, "Halvora-Server-4.2-a");
  EXPECT_EQ(conf.output_format, (Lines{"html", "json"}));
  EXPECT_EQ(log.Lines(), (Lines{"info: 尝试从文件" + Path("imgversion") + "获取基础镜像名称",
                                kMountLog, "info: 基础镜像名称:Halvora-Server-4.2-a"}));
}

TEST_F(UpdateConfTest, SecondaryAnsweringAlone) {
  Answering({vexmar_server_idc_ip});
  updateConf(conf, env);
  EXPECT_EQ(probed, (Lines{build::kPrimaryServer, vexmar_server_idc_ip}));
  EXPECT_EQ(conf.base_nfs_server.url, vexmar_server_idc_ip);
  EXPECT_EQ(MountSource(), vexmar_server_idc_ip + ":/data/export");
  EXPECT_EQ(conf.AI.proxy, vexmar_server_idc_ip + ":50066");
  EXPECT_TRUE(conf.AI.enable);
  EXPECT_EQ(log.Lines(), (Lines{"info: 尝试从文件" + Path("imgversion") + "获取基础镜像名称",
                                kMountLog, "info: 基础镜像名称:Halvora-Server-4.2-a"}));
}

TEST_F(UpdateConfTest, NoneAnsweringKeepsTheTemplateAndSaysSo) {
  Answering({});
  conf.AI.enable = true;
  updateConf(conf, env);
  EXPECT_EQ(probed, (Lines{build::kPrimaryServer, vexmar_server_idc_ip}));
  EXPECT_EQ(conf.base_nfs_server,
            (config::BaseNfsServer{"template.host", "/data/export", "/mnt/x/"}));
  EXPECT_EQ(MountSource(), "template.host:/data/export");
  EXPECT_EQ(conf.AI, (config::AI{false, "template.host:50066"}));
  EXPECT_EQ(log.Lines(),
            (Lines{"dpanic: 无法识别当前环境", "dpanic: 无法识别当前环境",
                   "info: 尝试从文件" + Path("imgversion") + "获取基础镜像名称", kMountLog,
                   "info: 基础镜像名称:Halvora-Server-4.2-a", "warn: LLM API 不可用"}));
}

}  // namespace
}  // namespace vexmar::cli
