#include "cli/list_suported_imgs.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/format.hpp"
#include "base/scope_exit.hpp"
#include "cli/check_diff.hpp"
#include "cli/root.hpp"
#include "command/execute.hpp"
#include "config/config.hpp"
#include "utils/fs.hpp"
#include "utils/interrupt.hpp"
#include "utils/nfs_monitor.hpp"
#include "utils/output.hpp"

namespace vexmar::cli {

command::Command listSuportedImgCmd{
    .use = "lsimg",
    .long_desc = "list supported images",
    .run_e = getSuportedImg,
};

base::Result<void> getSuportedImg(command::Command& cmd, const command::Words& /*words*/) {
  // Outlives both guards: an interrupt waits until the export is unmounted and tmp_dir removed,
  // then ends the process with the same signal before the error below is ever printed.
  utils::InterruptDeferral deferral;
  auto loaded = config::LoadConfig(std::string(cmd.FlagValue("config")));
  if (!loaded) return base::Errorf("error loading config: %w", loaded.error());
  if (utils::PendingInterrupt() != 0) return utils::InterruptedError();
  // Guards in the order of taking: the unmount always runs before the clean-up.
  base::ScopeExit cleanupGuard([] { cleanup(); });

  const config::BaseNfsServer& server = config::Conf()->base_nfs_server;
  const std::string& mount_point = server.mount_point;
  auto mounted = utils::MountNFS(server.url + ":" + server.remote_dir, mount_point);
  if (!mounted) return base::Errorf("error mounting nfs: %w", mounted.error());
  // A failed unmount is left as it is: the listing already succeeded.
  base::ScopeExit unmountGuard([&mount_point] {
    static_cast<void>(utils::UnmountNFS(mount_point));
  });
  if (utils::PendingInterrupt() != 0) return utils::InterruptedError();

  auto listing = utils::ListDirLines(mount_point);
  if (!listing) return base::Errorf("读取目录失败: %w", listing.error());
  if (utils::PendingInterrupt() != 0) return utils::InterruptedError();
  // A reader gone away is no failure; a full disk is, and so is a signal while we wait.
  return utils::WriteOutput(command::Out(), *listing);
}

void AttachListSuportedImgCmd(command::Command& root) {
  listSuportedImgCmd.AddFlag(ConfigFlag());
  root.AddCommand(listSuportedImgCmd);
}

}  // namespace vexmar::cli
