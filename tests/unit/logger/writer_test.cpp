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

}  // namespace
}  // namespace vexmar::logger
