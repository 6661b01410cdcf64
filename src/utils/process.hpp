#pragma once

#include <sys/types.h>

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

// What a deferred signal does to a running tool.
enum class OnInterrupt {
  Terminate,  // stopped at once: the run is abandoned
  Finish      // a release step: given time to finish first
};

// A host tool to run: the program (found on PATH) and its arguments, never through a shell.
struct Command {
  std::vector<std::string> argv;
  Output output = Output::Combined;
  OnInterrupt on_interrupt = OnInterrupt::Terminate;
};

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

// Runs `command` to its end, capturing output as it asks; waits for the child in every case.
RunOutput Run(const Command& command);

// A running tool whose output is read while it runs. The destructor kills and reaps a child
// that was not waited for, so no child outlives its handle.
class Child {
 public:
  // Longest line ReadLine accepts.
  static constexpr std::size_t kMaxLine = 64 * 1024;

  Child() = default;
  // Takes over the running child `pid` and the read end `output` of its output pipe.
  Child(pid_t pid, UniqueFd output) : pid_(pid), output_(std::move(output)) {}
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // Reads the next line into `line` without its line feed (and a carriage return before it).
  // False at the end of output, on a read error, or for a line longer than kMaxLine.
  bool ReadLine(std::string& line);
  // Kills the child with SIGKILL if it has not been reaped yet.
  void Kill();
  // Waits for the child to end (once; later calls return the same outcome), then closes the pipe.
  // Kill it or read its output to the end first: a child blocked on a full pipe never ends.
  base::Result<ExitStatus> Wait();
  // The child's process id, or -1.
  pid_t pid() const { return pid_; }

 private:
  void reset();

  pid_t pid_ = -1;
  UniqueFd output_;
  std::optional<ExitStatus> status_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool eof_ = false;
};

// Starts `command` and hands back its handle; output is read through Child::ReadLine.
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
