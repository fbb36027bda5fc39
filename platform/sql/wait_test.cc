/*
 * Exercises Waiter on the read end of a pipe, which stays silent until a test writes to it, so a
 * wait can otherwise end only through its context. Waiters built one after another in a test share
 * the fixture's wake fd.
 */
#include "platform/sql/wait.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/sql/testing/guard.h"

namespace ambrel::sql::internal {
namespace {

using namespace std::chrono_literals;

using testing::Guarded;

// A pipe, a wake fd, and a way to make the pipe readable.
class WaiterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(pipe_), 0);
    auto [fd, err] = MakeWakeFd();
    ASSERT_FALSE(err);
    wake_fd_ = fd;
  }
  void TearDown() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
    // TearDown also runs when SetUp fails, and the fd is then still -1.
    if (wake_fd_ >= 0) ::close(wake_fd_);
  }
  void MakeReadable() { ASSERT_EQ(::write(pipe_[1], "x", 1), 1); }
  Error WaitForPipe(const Context& ctx) {
    Waiter waiter(ctx, wake_fd_);
    return waiter.Wait(pipe_[0], POLLIN);
  }

  int pipe_[2] = {-1, -1};
  int wake_fd_ = -1;
};

TEST_F(WaiterTest, ReturnsWhenTheSocketIsReady) {
  MakeReadable();
  EXPECT_FALSE(WaitForPipe(Guarded()));
}

TEST_F(WaiterTest, EndsWithTheContextsError) {
  // The context has ended before the waiter exists, so Wait returns from its first check without
  // polling. The second context starts live and ends inside poll, by its timeout.
  auto [cancelled, cancel] = WithCancel(Background());
  cancel();
  EXPECT_EQ(WaitForPipe(cancelled), Context::ErrCanceled());

  auto [expiring, stop] = WithTimeout(Background(), 20ms);
  EXPECT_EQ(WaitForPipe(expiring), Context::ErrDeadlineExceeded());
  stop();
}

TEST_F(WaiterTest, CancellationFromAnotherThreadEndsTheWait) {
  auto [ctx, cancel] = WithCancel(Guarded());
  // The 50 ms let the main thread reach poll first, so that the wake has to end it. A late start
  // passes too, since Wait checks the context before it polls.
  std::jthread canceller([cancel = cancel] {
    std::this_thread::sleep_for(50ms);
    cancel();
  });
  EXPECT_EQ(WaitForPipe(ctx), Context::ErrCanceled());
}

TEST_F(WaiterTest, ALaterWaiterStartsWithTheWakeReset) {
  auto [cancelled, cancel] = WithCancel(Background());
  cancel();
  EXPECT_EQ(WaitForPipe(cancelled), Context::ErrCanceled());

  // Left signalled, the wake fd would turn every later wait into a busy loop.
  Waiter later(Guarded(), wake_fd_);
  // A zero timeout makes this a plain look at the fd: 0 means that nothing is left to read.
  pollfd wake{wake_fd_, POLLIN, 0};
  EXPECT_EQ(::poll(&wake, 1, 0), 0);
  MakeReadable();
  EXPECT_FALSE(later.Wait(pipe_[0], POLLIN));
}

TEST_F(WaiterTest, RefusesAMissingSocket) {
  Waiter waiter(Background(), wake_fd_);
  EXPECT_EQ(waiter.Wait(-1, POLLIN).message(), "sql: no socket to wait for");
}

}  // namespace
}  // namespace ambrel::sql::internal
