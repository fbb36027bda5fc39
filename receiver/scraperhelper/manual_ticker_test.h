// A tick source that a test fires by hand.
#ifndef AMBREL_RECEIVER_SCRAPERHELPER_MANUAL_TICKER_TEST_H_
#define AMBREL_RECEIVER_SCRAPERHELPER_MANUAL_TICKER_TEST_H_

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "receiver/scraperhelper/guard_test.h"
#include "receiver/scraperhelper/ticker.h"

namespace ambrel::scraperhelper {

// The task takes one tick per `Fire`. The test's waits are bounded by the
// guard; the task's wait for a tick ends only with a tick or a stop request.
class ManualTickSource final : public TickSource {
 public:
  bool WaitForTick(std::stop_token stop) override {
    std::unique_lock lock(mu_);
    ++waits_;
    cv_.notify_all();
    cv_.wait(lock, stop, [&] { return pending_ > 0; });
    if (stop.stop_requested()) return false;
    --pending_;
    return true;
  }

  // Lets the task run one more cycle.
  void Fire() {
    std::lock_guard lock(mu_);
    ++pending_;
    ++fired_;
    cv_.notify_all();
  }

  // Fires, then waits until the task has run every fired cycle and waits for
  // the next tick; false when the guard passed first.
  bool Tick() {
    Fire();
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, kGuard, [&] { return waits_ > fired_; });
  }

  // How often the task has waited for a tick.
  int Waits() {
    std::lock_guard lock(mu_);
    return waits_;
  }

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  int pending_ = 0, fired_ = 0, waits_ = 0;
};

}  // namespace ambrel::scraperhelper

#endif  // AMBREL_RECEIVER_SCRAPERHELPER_MANUAL_TICKER_TEST_H_
