#include "cli/root.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "base/runtime.hpp"
#include "cli/check_diff.hpp"
#include "cli/environment.hpp"
#include "cli/generate_config.hpp"
#include "cli/list_suported_imgs.hpp"
#include "cli/version.hpp"
#include "command/execute.hpp"
#include "logger/logger.hpp"

namespace vexmar::cli {
namespace {

void rootPreRun(const command::Invocation& /*cmd*/, const command::Words& /*words*/) {
  logger::InitLogger();
  // Leave one processor to the rest of the host.
  int limit = std::max(1, base::AvailableProcessors() - 1);
  base::SetParallelismLimit(limit);
  logger::sugaredLogger->Infof("Set GOMAXPROCS to %d", limit);
}

void rootPostRun(const command::Invocation& /*cmd*/, const command::Words& /*words*/) {
  logger::CloseLogger();
}

}  // namespace

const command::Command rootCmd{
    .use = "vexmar",
    .short_desc = "vexmar is a tool for analyzing user programs' intrusive modifications to the OS",
    .pre_run = rootPreRun,
    .post_run = rootPostRun,
};

command::Flag ConfigFlag() {
  return {.name = "config",
          .shorthand = 'c',
          .kind = command::FlagKind::Text,
          .usage = "Path to config file",
          .persistent = true,
          .required = true};
}

const command::Tree& CommandTree() {
  static const command::Tree tree([] {
    command::Command root = rootCmd;
    root.children = {checkDiffCmd, generateConfigCmd, listSuportedImgCmd, versionCmd};
    return root;
  }());
  return tree;
}

void Init() {
  PrepareServerAddress();
  static_cast<void>(CommandTree());
}

void Start(int argc, char** argv) {
  // Starts as success, so a run that succeeds builds no Error at all.
  base::Result<void> ran;
  try {
    command::Words args(argv + (argc > 0 ? 1 : 0), argv + argc);
    ran = command::Execute(CommandTree(), args);
  } catch (const std::bad_alloc&) {
    // Caught here, not left to terminate: unwinding runs every guard, so the export is unmounted
    // and the clean-up done before we report.
    static constexpr char kOutOfMemory[] = "Error: out of memory\n";
    std::fwrite(kOutOfMemory, 1, sizeof kOutOfMemory - 1, stderr);
    std::exit(1);
  }
  if (ran) return;
  std::string line = "Error: " + ran.error().message() + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::exit(1);
}

}  // namespace vexmar::cli
