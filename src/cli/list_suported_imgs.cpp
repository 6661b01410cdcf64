#include "cli/list_suported_imgs.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/format.hpp"
#include "base/scope_exit.hpp"
#include "cli/check_diff.hpp"
#include "cli/terminal_text.hpp"
#include "cli/root.hpp"
#include "config/config.hpp"
#include "utils/fs.hpp"
#include "utils/interrupt.hpp"
#include "utils/output.hpp"
#include "utils/scoped_mount.hpp"

namespace vexmar::cli {
namespace {

// Batches of this size keep the listing to a few writes without a second copy of every name.
constexpr std::size_t kWriteBatch = 64 * 1024;

// Writes every name followed by a line feed, in byte order. On a terminal the names are shown
// escaped, so a name cannot forge lines or send escape sequences; pipes and files get the bytes.
base::Result<void> writeNames(std::FILE* out, const utils::DirNames& names) {
  int fd = ::fileno(out);
  bool terminal = fd >= 0 && ::isatty(fd) == 1;
  utils::OutputWriter writer(out);
  std::string batch;
  batch.reserve(kWriteBatch);
  base::Result<void> written;
  names.ForEachName([&](std::string_view name) {
    if (!written || writer.ReaderGone()) return;
    if (terminal) {
      AppendTerminalSafe(batch, name);
    } else {
      batch.append(name);
    }
    batch += '\n';
    if (batch.size() >= kWriteBatch) {
      written = writer.Write(batch);
      batch.clear();
    }
  });
  if (written && !writer.ReaderGone() && !batch.empty()) written = writer.Write(batch);
  return written;
}

}  // namespace

const command::Command listSuportedImgCmd{
    .use = "lsimg",
    .long_desc = "list supported images",
    .run_e = getSuportedImg,
    .flags = {ConfigFlag()},
};

base::Result<void> getSuportedImg(const command::Invocation& cmd,
                                  const command::Words& /*words*/) {
  // Outlives both guards: an interrupt waits until the export is unmounted and tmp_dir removed,
  // then ends the process with the same signal before the error below is ever printed.
  utils::InterruptDeferral deferral;
  auto loaded = config::LoadConfig(std::string(cmd.FlagValue("config")));
  if (!loaded) return base::Errorf("error loading config: %w", loaded.error());
  if (utils::PendingInterrupt() != 0) return utils::InterruptedError();
  // Guards in the order of taking: the unmount always runs before the clean-up.
  base::ScopeExit cleanupGuard([] { cleanup(); });

  const config::BaseNfsServer& server = config::Conf()->base_nfs_server;
  // A failed unmount is left as it is: the listing already succeeded. The mount stays recorded
  // as ours, so the clean-up never deletes through it.
  utils::ScopedMount mount;
  auto mounted = mount.Mount(server.url + ":" + server.remote_dir, server.mount_point);
  if (!mounted) return base::Errorf("error mounting nfs: %w", mounted.error());
  if (utils::PendingInterrupt() != 0) return utils::InterruptedError();

  // The export must still be ours on both sides of the listing: a directory whose mount was
  // taken away would list as an empty or foreign export.
  auto held = mount.CheckHeld();
  if (!held) return base::Errorf("读取目录失败: %w", held.error());
  auto listing = utils::ListDirNames(server.mount_point);
  if (!listing) return base::Errorf("读取目录失败: %w", listing.error());
  held = mount.CheckHeld();
  if (!held) return base::Errorf("读取目录失败: %w", held.error());
  if (utils::PendingInterrupt() != 0) return utils::InterruptedError();
  // A reader gone away is no failure; a full disk is, and so is a signal while we wait.
  return writeNames(cmd.Out(), *listing);
}

}  // namespace vexmar::cli
