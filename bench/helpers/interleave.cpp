// Whole-process timings that a busy machine cannot skew one way: the command lines run in turn,
// round after round, so a burst of other work slows each of them alike. Prints the median wall
// time of each command line in milliseconds, one a line, in the order given.
//   vexmar_bench_interleave ROUNDS PROGRAM [ARG...] [-- PROGRAM [ARG...]]...
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Argv = std::vector<char*>;

// One run with standard output and error sent to /dev/null; its wall time in milliseconds.
double timeOnce(const Argv& argv, const posix_spawn_file_actions_t& quiet) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vexmar_bench_interleave ROUNDS PROGRAM [ARG...] [-- ...]\n");
    return 1;
  }
  int rounds = std::atoi(argv[1]);
  std::vector<Argv> commands(1);
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--") {
      commands.emplace_back();
    } else {
      commands.back().push_back(argv[i]);
    }
  }
  for (Argv& command : commands) command.push_back(nullptr);

  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);

  std::vector<std::vector<double>> times(commands.size());
  for (int round = -3; round < rounds; ++round) {  // three rounds of warm-up
    for (std::size_t i = 0; i < commands.size(); ++i) {
      double ms = timeOnce(commands[i], quiet);
      if (round >= 0) times[i].push_back(ms);
    }
  }
  for (std::vector<double>& t : times) {
    std::nth_element(t.begin(), t.begin() + static_cast<long>(t.size() / 2), t.end());
    std::printf("%.4g\n", t[t.size() / 2]);
  }
  return 0;
}
