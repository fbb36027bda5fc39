/*
 * Checks the rules of context chains: lookup of values, the direction in which cancellation
 * travels, the choice between several deadlines, and timeouts too large for the clock. Deadline
 * cases use instants that are already past or at least a minute away, so no test has to sleep
 * until one expires.
 */
#include "platform/context/context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace ambrel {
namespace {

// Defined at namespace scope because a key is recognised by its address: the same object must be
// used to set a value and to read it.
const ContextKey<std::string> kName{"name"};
const ContextKey<int> kCount{"count"};

TEST(ContextTest, BackgroundIsEmpty) {
  Context ctx = Background();
  EXPECT_FALSE(ctx.Err());
  EXPECT_FALSE(ctx.Deadline());
  // The root has nothing that could cancel it, so its token can never be signalled.
  EXPECT_FALSE(ctx.StopToken().stop_possible());
  EXPECT_EQ(ctx.Value(kName), nullptr);
}

TEST(ContextTest, ValuesNearestAncestorWins) {
  Context a = Background().WithValue(kName, std::string("outer"));
  Context b = a.WithValue(kCount, 3);
  Context c = b.WithValue(kName, std::string("inner"));
  ASSERT_NE(c.Value(kName), nullptr);
  // `kName` is set twice in this chain and the lookup stops at the nearer one, while `kCount` is
  // found one step further up.
  EXPECT_EQ(*c.Value(kName), "inner");
  EXPECT_EQ(*c.Value(kCount), 3);
  EXPECT_EQ(*b.Value(kName), "outer") << "deriving never changes the parent";
  EXPECT_EQ(a.Value(kCount), nullptr);
}

TEST(ContextTest, CancellationFlowsDownNotUp) {
  auto [parent, cancel_parent] = WithCancel(Background());
  auto [child, cancel_child] = WithCancel(parent.WithValue(kCount, 1));
  Context grandchild = child.WithValue(kCount, 2);

  cancel_child();
  EXPECT_EQ(child.Err(), Context::ErrCanceled());
  // The grandchild only adds a value and has no cancel function of its own, so it must see the
  // cancel of `child` through the chain.
  EXPECT_TRUE(grandchild.StopToken().stop_requested());
  EXPECT_FALSE(parent.Err());

  // A fresh child is needed, since `child` is cancelled already and could not show that the
  // parent's cancel reaches downwards.
  auto [other, cancel_other] = WithCancel(parent);
  cancel_parent();
  cancel_parent();  // harmless twice
  EXPECT_EQ(parent.Err(), Context::ErrCanceled());
  EXPECT_EQ(other.Err(), Context::ErrCanceled());
  EXPECT_EQ(other.Err().message(), "context canceled");
  (void)cancel_other;
}

TEST(ContextTest, CancelWakesWaiterOnAnotherThread) {
  auto [ctx, cancel_ctx] = WithCancel(Background());
  std::thread t([cancel = cancel_ctx] { cancel(); });
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  std::stop_token token = ctx.StopToken();
  // Bounded, so that a cancel that does not wake the waiter fails the test
  // instead of hanging it.
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The predicate is always false, so only the stop request or the bound can end the wait. If the
  // thread cancels before the wait begins, the wait returns at once.
  cv.wait_until(lock, token, bound, [] { return false; });
  EXPECT_LT(std::chrono::steady_clock::now(), bound) << "the cancel did not wake the waiter";
  t.join();
  EXPECT_TRUE(token.stop_requested());
}

TEST(ContextTest, DeadlinesTakeTheEarliest) {
  auto now = Context::Clock::now();
  auto [outer, c1] = WithDeadline(Background(), now + std::chrono::hours(1));
  auto [later, c2] = WithDeadline(outer, now + std::chrono::hours(2));
  auto [sooner, c3] = WithDeadline(outer, now + std::chrono::minutes(1));
  // A child cannot outlive its parent: asking for two hours below a one-hour deadline still gives
  // one hour.
  EXPECT_EQ(*later.Deadline(), now + std::chrono::hours(1));
  EXPECT_EQ(*sooner.Deadline(), now + std::chrono::minutes(1));
  EXPECT_FALSE(later.Err());

  // A negative timeout puts the deadline before the present, so the context is expired from the
  // start.
  auto [expired, c4] = WithTimeout(Background(), std::chrono::nanoseconds(-1));
  EXPECT_EQ(expired.Err(), Context::ErrDeadlineExceeded());
  EXPECT_EQ(expired.WithValue(kCount, 1).Err(), Context::ErrDeadlineExceeded());
  auto [plain, c5] = WithCancel(outer);
  // `WithCancel` sets no deadline, so the one of `outer` shows through.
  EXPECT_EQ(*plain.Deadline(), now + std::chrono::hours(1));
  (void)c1, (void)c2, (void)c3, (void)c4, (void)c5;
}

TEST(ContextTest, TimeoutsBeyondTheClockSaturate) {
  // Where the clock counts nanoseconds, the present plus this timeout exceeds the largest time
  // point. The deadline has to stop at the maximum; wrapped round, it would lie in the past and
  // expire at once.
  auto [never, c1] = WithTimeout(Background(), std::chrono::nanoseconds::max());
  EXPECT_FALSE(never.Err()) << "a timeout past the clock's end never expires";
  EXPECT_EQ(*never.Deadline(), Context::Clock::time_point::max());

  auto [past, c2] = WithTimeout(Background(), std::chrono::nanoseconds::min());
  EXPECT_EQ(past.Err(), Context::ErrDeadlineExceeded());
  (void)c1, (void)c2;
}

}  // namespace
}  // namespace ambrel
