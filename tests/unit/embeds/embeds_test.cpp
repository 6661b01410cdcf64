/*
 * Checks the embedded configuration template: it must decode into the record expectedTemplate
 * builds, decode the same with APP_ variables set, and write back with no quoted value.
 */
#include "embeds/embeds.hpp"

#include <gtest/gtest.h>

#include <string>

#include "build_settings.hpp"
#include "config/config.hpp"
#include "config/yaml_writer.hpp"
#include "support/scoped_env.hpp"

namespace vexmar::embeds {
namespace {

// On failure the EXPECT has already recorded it, and a default Config is returned so the caller's
// comparison fails instead of dereferencing an empty result.
config::Config readTemplate() {
  auto settings = config::ParseConfigText(TemplateConf);
  EXPECT_TRUE(settings.has_value()) << settings.error().message();
  if (!settings) return {};
  auto decoded = config::DecodeConfig(std::move(*settings));
  EXPECT_TRUE(decoded.has_value()) << decoded.error().message();
  return decoded ? *decoded : config::Config{};
}

// The server comes from the build settings, so the NFS url and the proxy, that server with port
// 50066, follow the build.
config::Config expectedTemplate() {
  const std::string server = build::kPrimaryServer;
  config::Config want;
  want.dir_white_list.regexs = {
      ".*/__pycache__(/.*)?",        ".*/intel-ucode(/.*)?",  ".*/cache(/.*)?",
      "/usr/lib/golang/src(/.*)?",   "/usr/lib/sysimage/rpm(/.*)?",
      "/usr/lib/debug(/.*)?",        "/usr/lib/.build-id(/.*)?", "/usr/lib/modules(/.*)?",
      "/proc/sys/net/ipv[46]/conf/eth(/.*)?"};
  want.file_white_list.regexs = {".*\\.log$", ".*\\.tmp$", ".*\\.pyc$", ".*\\.cache$",
                                 ".*\\.hmac$"};
  want.scan_recurve = true;
  want.dirs = {"/usr/bin", "/usr/sbin", "/usr/lib", "/usr/lib64", "/proc/sys", "/etc"};
  want.output_format = {"html"};
  want.base_image = "Halvora-Server-4.2-5.10.0-182.0.0.95.hv42-20240611-x86_64";
  want.base_nfs_server = {server, "/data/vexmar_base_nfs_server/mount", "/mnt/vexmar_mountp/"};
  want.tmp_dir = "/data/vexmar_tmpdir/";
  want.AI = {false, server + ":50066"};
  return want;
}

TEST(TemplateConf, ReadsIntoTheDefaultRecord) {
  EXPECT_EQ(readTemplate(), expectedTemplate());
}

// Sets variables for top-level and nested keys; the template must still decode to the same record.
TEST(TemplateConf, EnvironmentDoesNotChangeIt) {
  testing::ScopedEnv env;
  env.Set("APP_TMP_DIR", "/elsewhere").Set("APP_AI", "x").Set("APP_DIRS", "/a,/b");
  env.Set("APP_BASE_NFS_SERVER_URL", "other");
  EXPECT_EQ(readTemplate(), expectedTemplate());
}

// No quote character anywhere means every template value took the plain form.
TEST(TemplateConf, WritesBackAsPlainLines) {
  auto written = config::WriteYaml(expectedTemplate());
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->find('"'), std::string::npos) << *written;
  EXPECT_EQ(written->find('\''), std::string::npos) << *written;
}

}  // namespace
}  // namespace vexmar::embeds
