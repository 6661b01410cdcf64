#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "utils/unique_fd.hpp"

namespace vexmar::utils {

// Where a child's standard output and standard error go.
enum class Output {
  Combined,                // both into one pipe, in the order written
  Discard,                 // both to /dev/null
  StdoutPipeStderrDiscard  // standard output into a pipe, standard error to /dev/null
};

// What a deferred signal does to a tool that runs while it arrives.
enum class OnInterrupt {
  Terminate,  // SIGTERM at once, SIGKILL after a grace period; not started at all once pending
  Finish      // a release step: left alone for a bounded time to finish, only then ended
};

// A host tool to run: the program (found on PATH) and its arguments, never through a shell.
struct Command {
  std::vector<std::string> argv;
  Output output = Output::Combined;
  OnInterrupt on_interrupt = OnInterrupt::Terminate;
};

// How long an OnInterrupt::Finish tool may go on after the signal (or after its start, when the
// signal came first) before it gets SIGTERM.
inline constexpr std::chrono::milliseconds kFinishGrace{5000};
// How long a tool may take to end after SIGTERM before it gets SIGKILL.
inline constexpr std::chrono::milliseconds kKillGrace{3000};

// How a child ended: an exit code or a terminating signal.
class ExitStatus {
 public:
  // The outcome encoded in a waitpid status word.
  static ExitStatus FromWaitStatus(int wait_status);
  // A normal end with `code`.
  static ExitStatus Exited(int code) { return ExitStatus(false, code); }
  // An end by signal `signal_number`.
  static ExitStatus Signaled(int signal_number) { return ExitStatus(true, signal_number); }

  // True when the child exited by itself.
  bool exited() const { return !signaled_; }
  // The exit code, or -1 after a signal.
  int exit_code() const { return signaled_ ? -1 : value_; }
  // The terminating signal, or 0 after a normal exit.
  int signal_number() const { return signaled_ ? value_ : 0; }
  // True for exit code 0.
  bool success() const { return !signaled_ && value_ == 0; }
  // "exit status N" or "signal: NAME"; nothing on success.
  std::optional<base::Error> Failure() const;

 private:
  ExitStatus(bool signaled, int value) : signaled_(signaled), value_(value) {}
  bool signaled_;
  int value_;
};

// The result of running a tool to its end.
struct RunOutput {
  // The captured text (Output::Combined or the stdout pipe); empty when discarded.
  std::string output;
  // How the tool ended; absent when it never ran.
  std::optional<ExitStatus> status;
  // Why the run failed (start failure, exit status, signal); absent on success.
  std::optional<base::Error> error;

  // True when the tool ran and exited with status 0.
  bool ok() const { return !error.has_value(); }
  // A finished run with `output` and `status`; the error follows from the status.
  static RunOutput Finished(std::string output, ExitStatus status);
  // A run that never started because of `error`.
  static RunOutput NotStarted(base::Error error);
};

// The lower-case name of `signal_number`: "killed", "terminated", "segmentation fault".
std::string SignalName(int signal_number);
// The failure to start `program`: `exec: "x": executable file not found in $PATH` for a tool
// missing from PATH, else "fork/exec x: <reason>".
base::Error StartError(std::string_view program, int errnum);

// The path `program` is started from: a name holding a slash as it is; else the first
// executable regular file of that name in the absolute entries of `search_path` (empty, "."
// and relative entries never count: a tool is never taken from the working directory). With
// no absolute entry at all, the C library's default path is searched.
base::Result<std::string> FindExecutable(std::string_view program, std::string_view search_path);

// Runs `command` to its end, capturing output as it asks; waits for the child in every case.
// A deferred signal ends the tool as its OnInterrupt says, and the run then fails.
RunOutput Run(const Command& command);

// A running tool whose output is read while it runs. The destructor kills and reaps a child
// that was not waited for, so no child outlives its handle.
class Child {
 public:
  // Longest line ReadLine accepts.
  static constexpr std::size_t kMaxLine = 64 * 1024;

  Child() = default;
  // Takes over the running child `pid` and the read end `output` of its output pipe; a
  // deferred signal is passed on to it as `on_interrupt` says.
  Child(pid_t pid, UniqueFd output, OnInterrupt on_interrupt = OnInterrupt::Terminate);
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // Reads the next line into `line` without its line feed (and a carriage return before it).
  // False at the end of output, on a read error, for a line longer than kMaxLine, and for an
  // OnInterrupt::Terminate tool once a deferred signal is pending (Wait then ends it).
  bool ReadLine(std::string& line);
  // Appends the rest of the output to `out`, until its end or, with a deferred signal pending,
  // until the child has ended (a process it left behind may keep the pipe open).
  void ReadToEnd(std::string& out);
  // Kills the child with SIGKILL if it has not been reaped yet.
  void Kill();
  // Closes the pipe, then waits for the child to end (once; later calls return the same
  // outcome). A deferred signal ends the child as its OnInterrupt says, so this never hangs
  // once one is pending.
  base::Result<ExitStatus> Wait();
  // The child's process id, or -1.
  pid_t pid() const { return pid_; }

 private:
  using Clock = std::chrono::steady_clock;

  // What a pending signal has done to the child so far.
  struct Escalation {
    bool noticed = false;
    bool termed = false;
    bool killed = false;
    Clock::time_point term_at{};
    Clock::time_point kill_at{};
  };

  void reset();
  // Reaps the child if it has ended.
  void reapIfEnded();
  // Sends SIGTERM or SIGKILL when a pending signal makes one due.
  void escalate();
  // One round: reap, escalate, then sleep until `fd` (or -1 for none) is readable, a wake-up
  // or the next escalation; true when `fd` is readable.
  bool superviseOnce(int fd);
  // Reads one chunk into the buffer; false on a read error.
  bool readChunk();

  pid_t pid_ = -1;
  UniqueFd output_;
  OnInterrupt on_interrupt_ = OnInterrupt::Terminate;
  std::optional<ExitStatus> status_;
  std::optional<base::Error> wait_error_;
  Escalation escalation_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool eof_ = false;
};

// Starts `command` and hands back its handle; output is read through Child::ReadLine. An
// OnInterrupt::Terminate tool is not started once a deferred signal is pending.
base::Result<Child> Start(const Command& command);

// Runs tools; code that runs tools takes a Runner& so tests can script the tools' answers.
class Runner {
 public:
  virtual ~Runner() = default;
  // Runs `command` to its end.
  virtual RunOutput Run(const Command& command) = 0;
};

// The Runner that starts real processes.
class RealRunner final : public Runner {
 public:
  RunOutput Run(const Command& command) override { return utils::Run(command); }
};

// The process-wide RealRunner, the default of every helper that runs tools.
Runner& DefaultRunner();

}  // namespace vexmar::utils
