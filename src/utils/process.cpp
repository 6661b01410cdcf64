#include "utils/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/format.hpp"

extern char** environ;

namespace vexmar::utils {

namespace {

struct SignalEntry {
  int number;
  const char* name;
};

// The names operators know from the usual tool error texts.
constexpr SignalEntry kSignalNames[] = {
    {SIGHUP, "hangup"},
    {SIGINT, "interrupt"},
    {SIGQUIT, "quit"},
    {SIGILL, "illegal instruction"},
    {SIGTRAP, "trace/breakpoint trap"},
    {SIGABRT, "aborted"},
    {SIGBUS, "bus error"},
    {SIGFPE, "floating point exception"},
    {SIGKILL, "killed"},
    {SIGUSR1, "user defined signal 1"},
    {SIGSEGV, "segmentation fault"},
    {SIGUSR2, "user defined signal 2"},
    {SIGPIPE, "broken pipe"},
    {SIGALRM, "alarm clock"},
    {SIGTERM, "terminated"},
    {SIGSTKFLT, "stack fault"},
    {SIGCHLD, "child exited"},
    {SIGCONT, "continued"},
    {SIGSTOP, "stopped (signal)"},
    {SIGTSTP, "stopped"},
    {SIGTTIN, "stopped (tty input)"},
    {SIGTTOU, "stopped (tty output)"},
    {SIGURG, "urgent I/O condition"},
    {SIGXCPU, "CPU time limit exceeded"},
    {SIGXFSZ, "file size limit exceeded"},
    {SIGVTALRM, "virtual timer expired"},
    {SIGPROF, "profiling timer expired"},
    {SIGWINCH, "window changed"},
    {SIGIO, "I/O possible"},
    {SIGPWR, "power failure"},
    {SIGSYS, "bad system call"},
};

// Moves `fd` above the standard descriptors so the child's dup2 onto 0..2 never hits it.
int clearOfStdio(int fd) {
  if (fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

base::Result<ExitStatus> waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return base::ErrnoError("wait", errno);
  }
  return ExitStatus::FromWaitStatus(status);
}

// The spawn settings: stdin from /dev/null, outputs as `output` asks, default SIGPIPE.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attr_);
  }

  int Configure(Output output, int pipe_write) {
    int rc = ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    switch (output) {
      case Output::Combined:
        if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(&actions_, pipe_write, STDOUT_FILENO);
        if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(&actions_, pipe_write, STDERR_FILENO);
        break;
      case Output::Discard:
        if (rc == 0) {
          rc = ::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY,
                                                  0);
        }
        if (rc == 0)
          rc = ::posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
        break;
      case Output::StdoutPipeStderrDiscard:
        if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(&actions_, pipe_write, STDOUT_FILENO);
        if (rc == 0) {
          rc = ::posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY,
                                                  0);
        }
        break;
    }
    // The child starts with no blocked signals and the default action for SIGPIPE, whatever
    // this process does with them.
    sigset_t none;
    sigset_t pipe_only;
    ::sigemptyset(&none);
    ::sigemptyset(&pipe_only);
    ::sigaddset(&pipe_only, SIGPIPE);
    if (rc == 0) rc = ::posix_spawnattr_setsigmask(&attr_, &none);
    if (rc == 0) rc = ::posix_spawnattr_setsigdefault(&attr_, &pipe_only);
    if (rc == 0)
      rc = ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    return rc;
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

struct Spawned {
  pid_t pid = -1;
  UniqueFd output;  // read end of the output pipe; empty when output is discarded
};

base::Result<Spawned> spawn(const Command& command) {
  if (command.argv.empty()) return base::Error("exec: no command");
  UniqueFd read_end;
  UniqueFd write_end;
  if (command.output != Output::Discard) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return base::ErrnoError("pipe", errno);
    read_end.Reset(clearOfStdio(fds[0]));
    write_end.Reset(clearOfStdio(fds[1]));
    if (!read_end || !write_end) return base::ErrnoError("pipe", errno);
  }
  SpawnSetup setup;
  if (int rc = setup.Configure(command.output, write_end.get()); rc != 0) {
    return base::ErrnoError("posix_spawn", rc);
  }
  std::vector<char*> argv;
  argv.reserve(command.argv.size() + 1);
  for (const std::string& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, argv[0], setup.actions(), setup.attr(), argv.data(), environ);
  if (rc != 0) return StartError(command.argv[0], rc);
  return Spawned{pid, std::move(read_end)};
}

}  // namespace

ExitStatus ExitStatus::FromWaitStatus(int wait_status) {
  if (WIFSIGNALED(wait_status)) return Signaled(WTERMSIG(wait_status));
  return Exited(WEXITSTATUS(wait_status));
}

std::optional<base::Error> ExitStatus::Failure() const {
  if (success()) return std::nullopt;
  if (signaled_) return base::Error("signal: " + SignalName(value_));
  return base::Error(base::Sprintf("exit status %d", value_));
}

RunOutput RunOutput::Finished(std::string output, ExitStatus status) {
  return RunOutput{std::move(output), status, status.Failure()};
}

RunOutput RunOutput::NotStarted(base::Error error) {
  return RunOutput{{}, std::nullopt, std::move(error)};
}

std::string SignalName(int signal_number) {
  for (const SignalEntry& entry : kSignalNames) {
    if (entry.number == signal_number) return entry.name;
  }
  return base::Sprintf("signal %d", signal_number);
}

base::Error StartError(std::string_view program, int errnum) {
  bool searched = program.find('/') == std::string_view::npos;
  if (searched && (errnum == ENOENT || errnum == EACCES || errnum == ENOTDIR)) {
    return base::Error(base::Sprintf("exec: %q: executable file not found in $PATH", program))
        .WithCode(std::error_code(errnum, std::generic_category()));
  }
  return base::ErrnoError(base::Sprintf("fork/exec %s", program), errnum);
}

RunOutput Run(const Command& command) {
  auto spawned = spawn(command);
  if (!spawned) return RunOutput::NotStarted(spawned.error());
  std::string output;
  if (spawned->output) {
    char chunk[8192];
    for (;;) {
      ssize_t n = ::read(spawned->output.get(), chunk, sizeof chunk);
      if (n > 0) {
        output.append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    spawned->output.Reset();
  }
  auto status = waitFor(spawned->pid);
  if (!status) return RunOutput{std::move(output), std::nullopt, status.error()};
  return RunOutput::Finished(std::move(output), *status);
}

base::Result<Child> Start(const Command& command) {
  auto spawned = spawn(command);
  if (!spawned) return spawned.error();
  return Child(spawned->pid, std::move(spawned->output));
}

Runner& DefaultRunner() {
  static RealRunner runner;
  return runner;
}

}  // namespace vexmar::utils
