#include "receiver/scraperhelper/ticker.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "receiver/scraperhelper/guard_test.h"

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

// What `ticker`'s WaitForTick gives on another thread; nothing when it is
// still waiting once `stop` is requested (if `stop_after` is set) and the guard
// has passed. The thread owns the ticker, so a test that gives up may return.
std::optional<bool> WaitForTickWithinGuard(std::shared_ptr<GridTicker> ticker,
                                           std::stop_source stop, bool stop_after = false) {
  std::future<bool> got =
      OnAnotherThread([ticker, token = stop.get_token()] { return ticker->WaitForTick(token); });
  if (stop_after) stop.request_stop();
  if (got.wait_for(kGuard) != std::future_status::ready) return std::nullopt;
  return got.get();
}

TEST(GridTickerTest, StopEndsTheWait) {
  EXPECT_EQ(WaitForTickWithinGuard(std::make_shared<GridTicker>(1h), std::stop_source(),
                                   /*stop_after=*/true),
            false);
}

TEST(GridTickerTest, TicksAndStopWinsOverADueTick) {
  // A tick is due whenever the ticker is asked.
  auto ticker = std::make_shared<GridTicker>(1ns);
  std::stop_source stop;
  EXPECT_EQ(WaitForTickWithinGuard(ticker, stop), true);
  EXPECT_EQ(WaitForTickWithinGuard(ticker, stop), true);
  stop.request_stop();
  EXPECT_EQ(WaitForTickWithinGuard(ticker, stop), false);
}

}  // namespace
}  // namespace ambrel::scraperhelper
