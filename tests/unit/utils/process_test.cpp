#include "utils/process.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "support/temp_dir_test.hpp"
#include "utils/interrupt.hpp"

namespace vexmar::utils {
namespace {

int openDescriptorCount() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  while (dir != nullptr && ::readdir(dir) != nullptr) ++count;
  if (dir != nullptr) ::closedir(dir);
  return count;
}

// True when this process has no child left, running or zombie.
bool noChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

Command shell(const std::string& script, Output output = Output::Combined) {
  return Command{{"sh", "-c", script}, output};
}

TEST(ExitStatus, FailureTexts) {
  struct Case {
    ExitStatus status;
    const char* want;
  };
  for (const Case& c : {
           Case{ExitStatus::Exited(1), "exit status 1"},
           Case{ExitStatus::Exited(32), "exit status 32"},
           Case{ExitStatus::Exited(255), "exit status 255"},
           Case{ExitStatus::Signaled(SIGKILL), "signal: killed"},
           Case{ExitStatus::Signaled(SIGTERM), "signal: terminated"},
           Case{ExitStatus::Signaled(SIGINT), "signal: interrupt"},
           Case{ExitStatus::Signaled(SIGHUP), "signal: hangup"},
           Case{ExitStatus::Signaled(SIGSEGV), "signal: segmentation fault"},
           Case{ExitStatus::Signaled(SIGPIPE), "signal: broken pipe"},
           Case{ExitStatus::Signaled(SIGABRT), "signal: aborted"},
           Case{ExitStatus::Signaled(SIGRTMIN + 2), "signal: signal 36"},
       }) {
    SCOPED_TRACE(c.want);
    auto failure = c.status.Failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message(), c.want);
  }
  EXPECT_FALSE(ExitStatus::Exited(0).Failure().has_value());
}

TEST(Run, ReportsHowTheToolEnded) {
  struct Case {
    const char* script;
    const char* want_error;
    int want_code;
    int want_signal;
  };
  for (const Case& c : {
           Case{"echo out; exit 3", "exit status 3", 3, 0},
           Case{"echo out; kill -KILL $$", "signal: killed", -1, SIGKILL},
           Case{"echo out; kill -TERM $$", "signal: terminated", -1, SIGTERM},
       }) {
    SCOPED_TRACE(c.script);
    RunOutput run = utils::Run(shell(c.script));
    ASSERT_TRUE(run.error.has_value());
    EXPECT_EQ(run.error->message(), c.want_error);
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(run.status->exit_code(), c.want_code);
    EXPECT_EQ(run.status->signal_number(), c.want_signal);
    EXPECT_EQ(run.output, "out\n");  // kept for the caller's message
  }
  RunOutput ok = utils::Run(shell("true"));
  EXPECT_TRUE(ok.ok());
  EXPECT_TRUE(ok.status && ok.status->success());
}

TEST(Run, MissingToolIsAStartFailure) {
  RunOutput run = utils::Run(Command{{"vexmar-no-such-tool", "x"}, Output::Combined});
  ASSERT_TRUE(run.error.has_value());
  EXPECT_EQ(run.error->message(),
            "exec: \"vexmar-no-such-tool\": executable file not found in $PATH");
  EXPECT_FALSE(run.status.has_value());
  EXPECT_EQ(run.output, "");

  RunOutput by_path = utils::Run(Command{{"/nonexistent/tool"}, Output::Discard});
  ASSERT_TRUE(by_path.error.has_value());
  EXPECT_EQ(by_path.error->message(), "fork/exec /nonexistent/tool: no such file or directory");
}

TEST(Run, OutputModes) {
  const std::string script = "echo a; echo b >&2; echo c";
  EXPECT_EQ(utils::Run(shell(script, Output::Combined)).output, "a\nb\nc\n");
  EXPECT_EQ(utils::Run(shell(script, Output::StdoutPipeStderrDiscard)).output, "a\nc\n");
  RunOutput discarded = utils::Run(shell(script, Output::Discard));
  EXPECT_TRUE(discarded.ok());
  EXPECT_EQ(discarded.output, "");
}

TEST(Run, StdinIsTheNullDevice) {
  EXPECT_EQ(utils::Run(shell("readlink /proc/self/fd/0")).output, "/dev/null\n");
  EXPECT_EQ(utils::Run(shell("cat")).output, "");
}

TEST(Run, LeavesNoDescriptorAndNoZombie) {
  int before = openDescriptorCount();
  for (Output output : {Output::Combined, Output::Discard, Output::StdoutPipeStderrDiscard}) {
    (void)utils::Run(shell("echo x; exit 1", output));
    (void)utils::Run(Command{{"vexmar-no-such-tool"}, output});
  }
  {
    auto child = Start(shell("sleep 30", Output::StdoutPipeStderrDiscard));
    ASSERT_TRUE(child);
  }
  EXPECT_EQ(openDescriptorCount(), before);
  EXPECT_TRUE(noChildLeft());
}

TEST(Run, ChildInheritsNoDescriptorOfOurs) {
  // What the shell may hold: 0..2 as set up, plus whatever the test runner left inheritable.
  std::set<std::string> want = {"0", "1", "2"};
  for (int fd = 3; fd < 1024; ++fd) {
    int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) want.insert(std::to_string(fd));
  }
  // No pipeline in the script: the shell would hold the pipe's ends itself.
  RunOutput run = utils::Run(shell("ls -1 /proc/$$/fd"));
  ASSERT_TRUE(run.ok());
  std::set<std::string> got;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) got.insert(line);
  EXPECT_EQ(got, want);
}

TEST(Child, ReadsLinesAsTheToolWritesThem) {
  auto child = Start(
      shell("echo one; printf 'two\\r\\n\\n'; printf three", Output::StdoutPipeStderrDiscard));
  ASSERT_TRUE(child) << child.error().message();
  std::string line;
  for (const char* want : {"one", "two", "", "three"}) {
    ASSERT_TRUE(child->ReadLine(line));
    EXPECT_EQ(line, want);
  }
  EXPECT_FALSE(child->ReadLine(line));
  auto status = child->Wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
}

TEST(Child, LineLimit) {
  auto child =
      Start(shell("head -c 65536 /dev/zero | tr '\\0' a; echo; echo next; "
                  "head -c 65537 /dev/zero | tr '\\0' b; echo; echo after"));
  ASSERT_TRUE(child);
  std::string line;
  ASSERT_TRUE(child->ReadLine(line));
  EXPECT_EQ(line.size(), Child::kMaxLine);
  ASSERT_TRUE(child->ReadLine(line));
  EXPECT_EQ(line, "next");
  EXPECT_FALSE(child->ReadLine(line));  // too long: the output counts as ended
  EXPECT_FALSE(child->ReadLine(line));
  child->Kill();
  EXPECT_TRUE(child->Wait());
}

TEST(Child, WaitAfterOverlongLineDoesNotBlockOnAToolStillWriting) {
  // Far more than a pipe holds, after a line we stop reading at: only a closed pipe ends it.
  auto child = Start(shell("head -c 70000 /dev/zero | tr '\\0' a; exec yes",
                           Output::StdoutPipeStderrDiscard));
  ASSERT_TRUE(child);
  std::string line;
  EXPECT_FALSE(child->ReadLine(line));
  auto status = child->Wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal_number(), SIGPIPE);
}

TEST(Child, KillEndsARunningTool) {
  auto child = Start(shell("echo ready; exec sleep 30", Output::StdoutPipeStderrDiscard));
  ASSERT_TRUE(child);
  std::string line;
  ASSERT_TRUE(child->ReadLine(line));
  pid_t pid = child->pid();
  child->Kill();
  auto status = child->Wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal_number(), SIGKILL);
  EXPECT_EQ(status->Failure()->message(), "signal: killed");
  EXPECT_EQ(::kill(pid, 0), -1);  // reaped: the pid is gone
  child->Kill();                  // harmless once reaped
  EXPECT_EQ(child->Wait()->signal_number(), SIGKILL);
  EXPECT_TRUE(noChildLeft());
}

TEST(Child, ForgottenChildIsReapedByTheDestructor) {
  pid_t pid = -1;
  {
    auto child = Start(shell("exec sleep 30", Output::Discard));
    ASSERT_TRUE(child);
    pid = child->pid();
    Child moved = std::move(*child);  // ownership moves; only one reaps
    EXPECT_EQ(child->pid(), -1);
  }
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_TRUE(noChildLeft());
}

TEST(Start, MissingTool) {
  auto child = Start(Command{{"vexmar-no-such-tool"}, Output::StdoutPipeStderrDiscard});
  ASSERT_FALSE(child);
  EXPECT_EQ(child.error().message(),
            "exec: \"vexmar-no-such-tool\": executable file not found in $PATH");
}

class FindExecutableTest : public testing::TempDirTest {
 protected:
  // An executable script `name` below the test directory; returns its path.
  std::string Tool(const std::string& name) const {
    std::string path = WriteFile(name, "#!/bin/sh\nexit 0\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
};

// The test directory is the working directory: the tools placed there, directly and in a
// relative "rel", must never be chosen.
TEST_F(FindExecutableTest, OnlyAbsoluteEntriesCount) {
  std::string trusted = Tool("trusted/vexmar-tool");
  Tool("vexmar-tool");
  Tool("rel/vexmar-tool");
  WriteFile("plain/vexmar-tool", "not executable");
  std::string abs = dir() + "/trusted";
  struct Case {
    std::string search_path;
  };
  for (const Case& c : {Case{":" + abs}, Case{".:" + abs}, Case{"rel:" + abs},
                        Case{abs + ":"}, Case{abs + ":."}, Case{dir() + "/plain:" + abs}}) {
    SCOPED_TRACE(c.search_path);
    auto found = FindExecutable("vexmar-tool", c.search_path);
    ASSERT_TRUE(found) << found.error().message();
    EXPECT_EQ(*found, trusted);
  }
}

TEST_F(FindExecutableTest, WithoutAbsoluteEntriesTheDefaultPathIsSearched) {
  Tool("sh");
  for (const char* search_path : {"", ":", ".", "::.:rel"}) {
    SCOPED_TRACE(search_path);
    auto found = FindExecutable("sh", search_path);
    ASSERT_TRUE(found) << found.error().message();
    EXPECT_TRUE(*found == "/bin/sh" || *found == "/usr/bin/sh") << *found;
  }
}

TEST_F(FindExecutableTest, NamesWithASlashAndMissingTools) {
  EXPECT_EQ(FindExecutable("./x", "/bin").value(), "./x");
  for (const char* search_path : {"", ".", "/nonexistent"}) {
    SCOPED_TRACE(search_path);
    auto missing = FindExecutable("vexmar-no-such-tool", search_path);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(),
              "exec: \"vexmar-no-such-tool\": executable file not found in $PATH");
  }
}

// Each case runs in a forked child with the handlers installed and a deferral open, so the
// process ends by the signal once the case is done; what it printed shows how the tool ended.
// The tools signal us themselves, so no test has to time anything.
TEST(Run, DeferredSignalEndsOrFinishesTheTool) {
  struct Case {
    const char* name;
    const char* script;
    OnInterrupt on_interrupt;
    bool pending_before;
    const char* want;
  };
  const Case cases[] = {
      {"pending: a terminate tool never starts", "echo ran", OnInterrupt::Terminate, true,
       "^error=interrupted by signal: terminated output=$"},
      {"arrives: a terminate tool gets SIGTERM", "echo started; kill -TERM $PPID; exec sleep 30",
       OnInterrupt::Terminate, false, "^error=signal: terminated output=started\n$"},
      {"arrives: a finish tool finishes", "kill -TERM $PPID; sleep 0.2; echo finished",
       OnInterrupt::Finish, false, "^error=none output=finished\n$"},
      {"pending: a finish tool still runs", "echo finished", OnInterrupt::Finish, true,
       "^error=none output=finished\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto runDeferred = [&c] {
      InstallInterruptHandlers();
      InterruptDeferral deferral;
      if (c.pending_before) ::raise(SIGTERM);
      RunOutput run = utils::Run(Command{{"sh", "-c", c.script}, Output::Combined, c.on_interrupt});
      std::fprintf(stderr, "error=%s output=%s", run.error ? run.error->message().c_str() : "none",
                   run.output.c_str());
    };
    EXPECT_EXIT(runDeferred(), ::testing::KilledBySignal(SIGTERM), c.want);
  }
}

TEST(Child, ReadLineReturnsOnADeferredSignal) {
  // The child signals only once we have read its first line and wait for the next: a FIFO
  // orders the two, whatever the load on the machine.
  char dir_template[] = "/tmp/vexmar_readline_XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  const std::string fifo = std::string(dir_template) + "/go";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EXIT(
      {
        InstallInterruptHandlers();
        InterruptDeferral deferral;
        auto child = Start(shell("echo one; read go <" + fifo + "; kill -USR1 $PPID; exec sleep 30",
                                 Output::StdoutPipeStderrDiscard));
        std::string line;
        bool first = child && child->ReadLine(line);
        if (std::FILE* go = child ? std::fopen(fifo.c_str(), "w") : nullptr) {
          std::fputs("\n", go);
          std::fclose(go);
        }
        bool second = child && child->ReadLine(line);
        auto status = child->Wait();
        std::fprintf(stderr, "%d%d %s %s", first, second, line.c_str(),
                     status ? SignalName(status->signal_number()).c_str() : "?");
      },
      ::testing::KilledBySignal(SIGUSR1), "^10 one terminated$");
  ::unlink(fifo.c_str());
  ::rmdir(dir_template);
}

}  // namespace
}  // namespace vexmar::utils
