#include "utils/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/format.hpp"
#include "base/runtime.hpp"
#include "utils/interrupt.hpp"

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

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The C library's own search path, used when PATH offers no absolute entry.
std::string defaultSearchPath() {
  char buffer[256];
  std::size_t size = ::confstr(_CS_PATH, buffer, sizeof buffer);
  if (size == 0 || size > sizeof buffer) return "/bin:/usr/bin";
  return std::string(buffer, size - 1);
}

// The executable `program` in the absolute entries of `search_path`, if any.
// `any_entry` tells whether at least one entry was absolute.
std::optional<std::string> searchEntries(std::string_view program, std::string_view search_path,
                                         bool& any_entry) {
  any_entry = false;
  while (true) {
    std::size_t colon = search_path.find(':');
    std::string_view dir = search_path.substr(0, colon);
    if (!dir.empty() && dir.front() == '/') {
      any_entry = true;
      std::string candidate(dir);
      if (candidate.back() != '/') candidate += '/';
      candidate += program;
      if (isExecutableFile(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    search_path.remove_prefix(colon + 1);
  }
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
  const char* search_path = std::getenv("PATH");
  auto path = FindExecutable(command.argv[0], search_path != nullptr ? search_path : "");
  if (!path) return path.error();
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
  int rc = 0;
  {
    // The tool starts with the limits we were given, not the cap we set for ourselves.
    base::ChildLimitsScope limits;
    rc = ::posix_spawn(&pid, path->c_str(), setup.actions(), setup.attr(), argv.data(), environ);
  }
  if (rc != 0) return StartError(*path, rc);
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

base::Result<std::string> FindExecutable(std::string_view program, std::string_view search_path) {
  if (program.find('/') != std::string_view::npos) return std::string(program);
  if (!program.empty()) {
    bool any_entry = false;
    std::optional<std::string> found = searchEntries(program, search_path, any_entry);
    if (!found && !any_entry) found = searchEntries(program, defaultSearchPath(), any_entry);
    if (found) return *found;
  }
  return StartError(program, ENOENT);
}

RunOutput Run(const Command& command) {
  auto child = Start(command);
  if (!child) return RunOutput::NotStarted(child.error());
  std::string output;
  child->ReadToEnd(output);
  auto status = child->Wait();
  if (!status) return RunOutput{std::move(output), std::nullopt, status.error()};
  return RunOutput::Finished(std::move(output), *status);
}

base::Result<Child> Start(const Command& command) {
  if (command.on_interrupt == OnInterrupt::Terminate && PendingInterrupt() != 0) {
    return InterruptedError();
  }
  auto spawned = spawn(command);
  if (!spawned) return spawned.error();
  return Child(spawned->pid, std::move(spawned->output), command.on_interrupt);
}

Runner& DefaultRunner() {
  static RealRunner runner;
  return runner;
}

}  // namespace vexmar::utils
