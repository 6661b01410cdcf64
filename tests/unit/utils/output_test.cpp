#include "utils/output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "base/interrupt_state.hpp"

namespace vexmar::utils {
namespace {

// A pipe whose write end is a stdio stream, as standard output is.
class PipeOutput {
 public:
  PipeOutput() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    read_fd_ = fds[0];
    stream_ = ::fdopen(fds[1], "w");
  }
  ~PipeOutput() {
    CloseReader();
    std::fclose(stream_);
  }
  PipeOutput(const PipeOutput&) = delete;
  PipeOutput& operator=(const PipeOutput&) = delete;

  std::FILE* stream() const { return stream_; }
  int read_fd() const { return read_fd_; }
  void CloseReader() {
    if (read_fd_ >= 0) ::close(read_fd_);
    read_fd_ = -1;
  }
  void SetNonBlocking() const {
    int fd = ::fileno(stream_);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }

 private:
  int read_fd_ = -1;
  std::FILE* stream_ = nullptr;
};

// Restores SIGPIPE's action when it goes.
class IgnoredSigpipe {
 public:
  IgnoredSigpipe() : old_(::signal(SIGPIPE, SIG_IGN)) {}
  ~IgnoredSigpipe() { ::signal(SIGPIPE, old_); }
  IgnoredSigpipe(const IgnoredSigpipe&) = delete;
  IgnoredSigpipe& operator=(const IgnoredSigpipe&) = delete;

 private:
  sighandler_t old_;
};

TEST(OutputWriter, ReaderGoneIsSilentAndStopsTheRest) {
  IgnoredSigpipe ignored;
  PipeOutput out;
  out.CloseReader();
  OutputWriter writer(out.stream());
  EXPECT_TRUE(writer.Write("first\n"));
  EXPECT_TRUE(writer.ReaderGone());
  EXPECT_TRUE(writer.Write("second\n"));
}

TEST(OutputWriter, FullDiskFailsWithTheSystemReason) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  auto written = WriteOutput(full, "image-a\n");
  std::fclose(full);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "write standard output: no space left on device");
}

TEST(OutputWriter, PendingSignalWritesNothing) {
  PipeOutput out;
  base::RecordInterrupt(SIGTERM);
  auto written = WriteOutput(out.stream(), "image-a\n");
  base::ClearInterrupt();
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "interrupted by signal: terminated");
  ::fcntl(out.read_fd(), F_SETFL, O_NONBLOCK);
  char byte;
  EXPECT_EQ(::read(out.read_fd(), &byte, 1), -1);
}

// Far more than a pipe holds, through a non-blocking descriptor: the writer waits whenever the
// pipe is full, and every byte arrives.
TEST(OutputWriter, NonBlockingOutputGetsEverything) {
  PipeOutput out;
  out.SetNonBlocking();
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "Halvora-Server-4.2-build-" + std::to_string(i) + "\n";
  std::string received;
  std::thread reader([&] {
    char chunk[4096];
    for (ssize_t n; received.size() < text.size() &&
                    (n = ::read(out.read_fd(), chunk, sizeof chunk)) > 0;) {
      received.append(chunk, static_cast<std::size_t>(n));
    }
  });
  auto written = WriteOutput(out.stream(), text);
  reader.join();
  EXPECT_TRUE(written) << written.error().message();
  EXPECT_EQ(received, text);
}

}  // namespace
}  // namespace vexmar::utils
