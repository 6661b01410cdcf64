#include "logger/writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "base/interrupt_state.hpp"

namespace vexmar::logger {
namespace {

// A blocking pipe filled to the brim, as standard error is when nobody reads it: without a
// pending signal the next write would sleep for ever.
TEST(LockedWriter, DropsWhatWouldWaitWhileASignalIsPending) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  const std::string block(4096, 'x');
  while (::write(fds[1], block.data(), block.size()) > 0) {
  }
  ::fcntl(fds[1], F_SETFL, 0);
  LockedWriter writer(fds[1]);
  base::RecordInterrupt(SIGTERM);
  EXPECT_EQ(writer.Write("{\"level\":\"info\"}\n"), 0);
  base::ClearInterrupt();
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(LockedWriter, WritesWhatGoesAtOnceWhileASignalIsPending) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  LockedWriter writer(fds[1]);
  base::RecordInterrupt(SIGTERM);
  EXPECT_EQ(writer.Write("line\n"), 0);
  base::ClearInterrupt();
  char buffer[16] = {};
  EXPECT_EQ(::read(fds[0], buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer), "line\n");
  ::close(fds[0]);
  ::close(fds[1]);
}

// A line longer than a pipe takes at once (PIPE_BUF) while a signal is pending: it goes whole
// when the pipe has room for all of it, and not at all when it has room for only a part, so no
// torn line runs into the next one.
TEST(LockedWriter, WritesALongLineWholeOrNotAtAllWhileASignalIsPending) {
  const std::string line = std::string(12000, 'x') + "\n";
  struct Case {
    std::size_t room;  // free bytes left in the pipe before the write
    std::size_t want;  // bytes of the line that arrive
  };
  for (const Case& c : {Case{65536, line.size()}, Case{8192, 0}}) {
    SCOPED_TRACE(c.room);
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(fds[1], F_SETPIPE_SZ, 65536), 65536);
    const std::string block(65536 - c.room, 'p');
    ASSERT_EQ(::write(fds[1], block.data(), block.size()), static_cast<ssize_t>(block.size()));
    LockedWriter writer(fds[1]);
    base::RecordInterrupt(SIGTERM);
    EXPECT_EQ(writer.Write(line), 0);
    base::ClearInterrupt();
    ::close(fds[1]);
    std::size_t got = 0;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) got += n;
    ::close(fds[0]);
    EXPECT_EQ(got, block.size() + c.want);
  }
}

}  // namespace
}  // namespace vexmar::logger
