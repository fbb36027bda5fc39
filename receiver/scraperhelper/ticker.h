// The tick sources that the scrape task waits on between cycles.
#ifndef AMBREL_RECEIVER_SCRAPERHELPER_TICKER_H_
#define AMBREL_RECEIVER_SCRAPERHELPER_TICKER_H_

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace ambrel::scraperhelper {

// Where the scrape task waits for its next cycle. Only the task calls it.
class TickSource {
 public:
  virtual ~TickSource() = default;
  // Blocks until a tick is due (true) or `stop` is requested (false). When
  // both hold, stopping wins.
  virtual bool WaitForTick(std::stop_token stop) = 0;
};

// The first point of the grid t0 + k * period (k = 1, 2, ...) that lies after
// `now`; `time_point::max()` when that point lies beyond the clock's range.
// `period` is positive.
std::chrono::steady_clock::time_point NextTickAfter(std::chrono::steady_clock::time_point t0,
                                                    std::chrono::nanoseconds period,
                                                    std::chrono::steady_clock::time_point now);

// Ticks on a fixed grid: every `period` after its construction, however long
// the cycles in between take. At most one tick is pending: after a cycle that
// overran, the tick that fell due meanwhile is taken at once and the ones
// missed besides are lost, so the next wait is for the next grid point.
class GridTicker final : public TickSource {
 public:
  // `period` must be positive.
  explicit GridTicker(std::chrono::nanoseconds period);

  bool WaitForTick(std::stop_token stop) override;

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;  // woken only by a stop request
  const std::chrono::steady_clock::time_point t0_;
  const std::chrono::nanoseconds period_;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace ambrel::scraperhelper

#endif  // AMBREL_RECEIVER_SCRAPERHELPER_TICKER_H_
