#include "receiver/scraperhelper/ticker.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace ambrel::scraperhelper {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(NextTickAfterTest, FirstGridPointAfterNow) {
  const Clock::time_point t0 = Clock::time_point(1000s);
  const std::chrono::nanoseconds p = 10s;
  struct Case {
    const char* name;
    std::chrono::nanoseconds period;
    Clock::time_point now;
    Clock::time_point want;
  };
  const Case cases[] = {
      {"at the start", p, t0, t0 + p},
      {"before the start", p, t0 - 3s, t0 + p},
      {"just before the first tick", p, t0 + p - 1ns, t0 + p},
      {"on a grid point", p, t0 + p, t0 + 2 * p},
      {"after an overrun", p, t0 + 45s, t0 + 5 * p},
      {"a one-nanosecond grid", 1ns, t0 + 7ns, t0 + 8ns},
      {"beyond the clock", p, Clock::time_point::max() - 1s, Clock::time_point::max()},
      {"the longest period", std::chrono::nanoseconds::max(), t0, Clock::time_point::max()},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    EXPECT_EQ(NextTickAfter(t0, tc.period, tc.now), tc.want);
  }
}

// The times at which a task takes its ticks when its cycles last `cycles`:
// a tick is taken at its deadline, or at once when the cycle before ended
// after it.
std::vector<std::chrono::nanoseconds> TickTimes(
    std::chrono::nanoseconds p, const std::vector<std::chrono::nanoseconds>& cycles) {
  const Clock::time_point t0{};
  Clock::time_point now = t0, deadline = NextTickAfter(t0, p, t0);
  std::vector<std::chrono::nanoseconds> out;
  for (std::chrono::nanoseconds cycle : cycles) {
    now = std::max(now, deadline);
    out.push_back(now - t0);
    deadline = NextTickAfter(t0, p, now);
    now += cycle;
  }
  return out;
}

TEST(NextTickAfterTest, OverrunGivesOneImmediateTickAndKeepsTheGrid) {
  using V = std::vector<std::chrono::nanoseconds>;
  struct Case {
    const char* name;
    V cycles, want;
  };
  const Case cases[] = {
      {"short cycles", {1s, 1s, 1s}, {10s, 20s, 30s}},
      {"a cycle of 3.5 periods", {35s, 1s, 1s, 1s}, {10s, 45s, 50s, 60s}},
      {"overrun by a hair", {10s, 1s, 1s}, {10s, 20s, 30s}},
      {"two overruns in a row", {15s, 15s, 1s}, {10s, 25s, 40s}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    EXPECT_EQ(TickTimes(10s, tc.cycles), tc.want);
  }
}

TEST(GridTickerTest, StopEndsTheWait) {
  GridTicker ticker(1h);
  std::stop_source stop;
  std::future<bool> got =
      std::async(std::launch::async, [&] { return ticker.WaitForTick(stop.get_token()); });
  stop.request_stop();
  ASSERT_EQ(got.wait_for(10s), std::future_status::ready) << "guard only";
  EXPECT_FALSE(got.get());
}

TEST(GridTickerTest, TicksAndStopWinsOverADueTick) {
  GridTicker ticker(1ns);  // a tick is due whenever the ticker is asked
  std::stop_source stop;
  EXPECT_TRUE(ticker.WaitForTick(stop.get_token()));
  EXPECT_TRUE(ticker.WaitForTick(stop.get_token()));
  stop.request_stop();
  EXPECT_FALSE(ticker.WaitForTick(stop.get_token()));
}

}  // namespace
}  // namespace ambrel::scraperhelper
