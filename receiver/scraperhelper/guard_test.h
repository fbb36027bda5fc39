// Bounded waits for the scrape controller's tests: a test that waits for
// something that never comes fails when the guard passes instead of hanging
// the suite.
#ifndef AMBREL_RECEIVER_SCRAPERHELPER_GUARD_TEST_H_
#define AMBREL_RECEIVER_SCRAPERHELPER_GUARD_TEST_H_

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace ambrel::scraperhelper {

// How long a test waits for something before it gives up and fails. Only a
// failing test ever waits that long; it is no expected duration.
inline constexpr std::chrono::seconds kGuard{10};

// A one-shot signal between threads, shared through a `shared_ptr` with
// whatever may outlive the test (a scraper, a detached thread).
class Notification {
 public:
  void Notify() {
    {
      std::lock_guard lock(mu_);
      notified_ = true;
    }
    cv_.notify_all();
  }

  // True once notified; false when `bound` passed first.
  bool Wait(std::chrono::nanoseconds bound = kGuard) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, bound, [&] { return notified_; });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool notified_ = false;
};

// Runs `f` on a thread of its own that is left to end by itself, so that a
// test that gives up waiting for the result fails instead of hanging: unlike
// the future of std::async, the one returned never blocks in its destructor.
// `f` must own everything it uses.
template <typename F>
std::future<std::invoke_result_t<F&>> OnAnotherThread(F f) {
  std::packaged_task<std::invoke_result_t<F&>()> task(std::move(f));
  auto result = task.get_future();
  std::thread(std::move(task)).detach();
  return result;
}

}  // namespace ambrel::scraperhelper

#endif  // AMBREL_RECEIVER_SCRAPERHELPER_GUARD_TEST_H_
