/*
 * Computes tick times on a fixed grid and blocks until the next one or a stop request. Deadlines
 * derive from the start time, so late wakeups do not add up.
 */
#include "receiver/scraperhelper/ticker.h"

#include <type_traits>

#include "platform/errors/check.h"

namespace ambrel::scraperhelper {

using Clock = std::chrono::steady_clock;
// The raw counts combined below need one common unit.
static_assert(std::is_same_v<Clock::duration, std::chrono::nanoseconds>);

Clock::time_point NextTickAfter(Clock::time_point t0, std::chrono::nanoseconds period,
                                Clock::time_point now) {
  AMBREL_CHECK(period.count() > 0, "the tick period must be positive");
  const int64_t elapsed = now > t0 ? (now - t0).count() : 0;
  // Strictly after `now`: with period 10, elapsed 45 gives 4 + 1 = 5 (offset 50) and elapsed 10
  // gives 2 (offset 20).
  const int64_t ticks = elapsed / period.count() + 1;
  int64_t offset, at;
  if (__builtin_mul_overflow(ticks, period.count(), &offset) ||
      __builtin_add_overflow(t0.time_since_epoch().count(), offset, &at)) {
    return Clock::time_point::max();
  }
  return Clock::time_point(Clock::duration(at));
}

GridTicker::GridTicker(std::chrono::nanoseconds period)
    : t0_(Clock::now()), period_(period), next_(NextTickAfter(t0_, period_, t0_)) {}

bool GridTicker::WaitForTick(std::stop_token stop) {
  std::unique_lock lock(mu_);
  while (!stop.stop_requested()) {
    const Clock::time_point now = Clock::now();
    if (now >= next_) {
      next_ = NextTickAfter(t0_, period_, now);
      return true;
    }
    if (next_ == Clock::time_point::max()) {
      cv_.wait(lock, stop, [] { return false; });
    } else {
      // The predicate is never true, so only the deadline or a stop ends this wait; the loop then
      // tests the stop first.
      cv_.wait_until(lock, stop, next_, [] { return false; });
    }
  }
  return false;
}

}  // namespace ambrel::scraperhelper
