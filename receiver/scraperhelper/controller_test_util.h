// Doubles and fixtures of the scrape controller tests.
#ifndef AMBREL_RECEIVER_SCRAPERHELPER_CONTROLLER_TEST_UTIL_H_
#define AMBREL_RECEIVER_SCRAPERHELPER_CONTROLLER_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "component/componenttest/nop.h"
#include "consumer/consumer.h"
#include "internal/tracetest/recorder.h"
#include "model/pdata/metrics.h"
#include "platform/logging/observer.h"
#include "platform/stats/tag.h"
#include "platform/stats/testing/sink.h"
#include "receiver/scraperhelper/controller.h"
#include "receiver/scraperhelper/guard_test.h"
#include "receiver/scraperhelper/manual_ticker_test.h"
#include "trace/context.h"

namespace ambrel::scraperhelper {

// A batch with one resource whose attribute "name" is `resource`, holding
// `metrics` gauges of `points` data points each.
inline pdata::Metrics Batch(std::string_view resource, int metrics, int points) {
  pdata::Metrics md = pdata::NewMetrics();
  pdata::ResourceMetrics rm = md.ResourceMetrics().AppendEmpty();
  rm.Resource().Attributes().InsertString("name", resource);
  pdata::MetricSlice ms = rm.InstrumentationLibraryMetrics().AppendEmpty().Metrics();
  for (int i = 0; i < metrics; ++i) {
    pdata::Metric m = ms.AppendEmpty();
    m.SetDataType(pdata::MetricDataTypeGauge);
    for (int j = 0; j < points; ++j) m.Gauge().DataPoints().AppendEmpty();
  }
  return md;
}

// The "name" attributes of a batch's resources, in order.
inline std::vector<std::string> ResourceNames(const pdata::Metrics& md) {
  std::vector<std::string> out;
  pdata::ResourceMetricsSlice rms = md.ResourceMetrics();
  for (int64_t i = 0; i < rms.Len(); ++i) {
    out.push_back(rms.At(i).Resource().Attributes().Get("name").first.StringVal());
  }
  return out;
}

// A next consumer that keeps what it is handed and how.
class RecordingConsumer final : public consumer::Metrics {
 public:
  struct Consumed {
    pdata::Metrics md;
    stats::TagMap tags;
    trace::SpanContext span;
  };

  consumer::Capabilities Capabilities() const override { return {}; }

  Error ConsumeMetrics(const Context& ctx, pdata::Metrics md) override {
    int running = ++in_flight_;
    int seen = max_in_flight_.load();
    while (running > seen && !max_in_flight_.compare_exchange_weak(seen, running)) {
    }
    {
      std::lock_guard lock(mu_);
      consumed_.push_back({md, stats::FromContext(ctx), trace::SpanContextFromContext(ctx)});
    }
    --in_flight_;
    cv_.notify_all();
    if (on_consume_) on_consume_();
    return err_;
  }

  std::vector<Consumed> All() const {
    std::lock_guard lock(mu_);
    return consumed_;
  }

  // Waits until at least `n` batches came or the guard passed.
  bool WaitFor(size_t n) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, kGuard, [&] { return consumed_.size() >= n; });
  }

  // The most consumes that ever ran at once.
  int MaxInFlight() const { return max_in_flight_.load(); }

  void SetError(Error err) { err_ = std::move(err); }  // before the controller starts

  // Runs `f` at the end of every ConsumeMetrics, after the batch is recorded
  // (it may throw); set before the controller starts.
  void OnConsume(std::function<void()> f) { on_consume_ = std::move(f); }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<Consumed> consumed_;
  std::atomic<int> in_flight_{0}, max_in_flight_{0};
  Error err_;
  std::function<void()> on_consume_;
};

// What scrapers went through, in order ("a start", "a scrape", "a shutdown"),
// from whichever thread.
class EventLog {
 public:
  void Add(std::string event) {
    std::lock_guard lock(mu_);
    events_.push_back(std::move(event));
    cv_.notify_all();
  }
  std::vector<std::string> All() const {
    std::lock_guard lock(mu_);
    return events_;
  }
  // Waits until `event` was added or the guard passed.
  bool WaitFor(const std::string& event) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, kGuard, [&] {
      return std::find(events_.begin(), events_.end(), event) != events_.end();
    });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<std::string> events_;
};

// Builds controllers whose logs, measures and spans the test can read, with a
// manual tick source unless the test asks for the controller's own ticker.
class ControllerTest : public ::testing::Test {
 protected:
  ScraperControllerSettings Settings(std::chrono::nanoseconds interval = std::chrono::seconds(10)) {
    ScraperControllerSettings cfg(config::NewComponentID("receiver"));
    cfg.CollectionInterval = interval;
    return cfg;
  }

  component::ReceiverCreateSettings CreateSettings() {
    component::ReceiverCreateSettings set = componenttest::NewNopReceiverCreateSettings();
    set.TelemetrySettings.Logger = logger_;
    set.TelemetrySettings.TracerProvider = provider_;
    return set;
  }

  std::shared_ptr<component::MetricsReceiver> NewController(
      std::vector<std::shared_ptr<Scraper>> scrapers, bool manual_ticks = true,
      std::chrono::nanoseconds interval = std::chrono::seconds(10)) {
    std::vector<ScraperControllerOption> options;
    for (auto& s : scrapers) options.push_back(AddScraper(s));
    if (manual_ticks) options.push_back(WithTickSource(ticks_));
    auto [r, err] = NewScraperControllerReceiver(Settings(interval), CreateSettings(), consumer_,
                                                 std::move(options));
    EXPECT_FALSE(err);
    return r;
  }

  // Shuts `receiver` down on another thread and returns the call's error. A
  // call that has not returned when the guard passes fails the test and gives
  // an error that says so.
  static Error ShutdownWithinGuard(std::shared_ptr<component::MetricsReceiver> receiver) {
    std::future<Error> call =
        OnAnotherThread([receiver] { return receiver->Shutdown(Background()); });
    if (call.wait_for(kGuard) != std::future_status::ready) {
      ADD_FAILURE() << "guard: Shutdown did not return";
      return errors::New("Shutdown did not return within the guard");
    }
    return call.get();
  }

  // Starts a controller over `scraper`, fires the first tick, waits until the
  // scraper has notified `entered` and then shuts the controller down on
  // another thread. Without the notification within the guard, the test fails
  // and nothing is shut down (the future holds that error).
  std::future<Error> ShutdownDuringTheFirstCycle(std::shared_ptr<Scraper> scraper,
                                                 const Notification& entered) {
    std::shared_ptr<component::MetricsReceiver> receiver = NewController({std::move(scraper)});
    EXPECT_FALSE(receiver->Start(Background(), nullptr));
    ticks_->Fire();
    if (!entered.Wait()) {
      ADD_FAILURE() << "guard: the first cycle did not reach the scraper";
      std::promise<Error> failed;
      failed.set_value(errors::New("the first cycle did not reach the scraper"));
      return failed.get_future();
    }
    return OnAnotherThread([receiver] { return receiver->Shutdown(Background()); });
  }

  std::shared_ptr<ManualTickSource> ticks_ = std::make_shared<ManualTickSource>();
  std::shared_ptr<RecordingConsumer> consumer_ = std::make_shared<RecordingConsumer>();
  std::shared_ptr<tracetest::RecordingTracerProvider> provider_ =
      tracetest::NewRecordingTracerProvider();
  std::shared_ptr<stats::testing::TestSink> sink_;
  std::optional<stats::testing::ScopedSink> installed_;
  logging::Logger logger_;
  std::shared_ptr<logging::ObservedLogs> logs_;

  void SetUp() override { Reset(); }

  // Fresh doubles, for one more case of a table.
  void Reset() {
    ticks_ = std::make_shared<ManualTickSource>();
    consumer_ = std::make_shared<RecordingConsumer>();
    provider_ = tracetest::NewRecordingTracerProvider();
    installed_.reset();
    sink_ = std::make_shared<stats::testing::TestSink>();
    installed_.emplace(sink_);
    std::tie(logger_, logs_) = logging::NewObserver();
  }
};

// A scraper that returns `batch` and `err` and counts its calls. `batch` may
// also throw.
struct ScriptedScraper {
  std::string name{};
  std::function<pdata::Metrics()> batch{};  // empty: the null batch
  Error err{};
  Error start_err{}, shutdown_err{};
  // How many starts, from the first, fail with `start_err`; -1: all of them.
  int failing_starts = -1;
  // A start that fails and a shutdown with an error throw a std::runtime_error
  // with the error's text instead of returning the error.
  bool throws = false;
  // Run inside every Start and Shutdown, after the event is recorded; they may
  // block, throw or call the controller.
  std::function<void()> on_start{}, on_shutdown{};
  std::shared_ptr<std::atomic<int>> starts = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> shutdowns = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<EventLog> events = std::make_shared<EventLog>();

  std::shared_ptr<Scraper> Make() const {
    auto [s, err2] = NewScraper(
        name,
        [name = name, batch = batch, err = err, events = events](const Context&) {
          events->Add(name + " scrape");
          return Result<pdata::Metrics>(batch ? batch() : pdata::Metrics(), err);
        },
        {[name = name, starts = starts, shutdowns = shutdowns, start_err = start_err,
          shutdown_err = shutdown_err, failing_starts = failing_starts, throws = throws,
          on_start = on_start, on_shutdown = on_shutdown, events = events](baseScraper& b) {
          auto give = [throws](const Error& err) {
            if (throws && err) throw std::runtime_error(err.message());
            return err;
          };
          b.StartFunc = [=](const Context&, component::Host*) {
            events->Add(name + " start");
            if (on_start) on_start();
            const int n = ++*starts;
            return give(failing_starts < 0 || n <= failing_starts ? start_err : Error());
          };
          b.ShutdownFunc = [=](const Context&) {
            events->Add(name + " shutdown");
            if (on_shutdown) on_shutdown();
            ++*shutdowns;
            return give(shutdown_err);
          };
        }});
    EXPECT_FALSE(err2);
    return s;
  }
};

}  // namespace ambrel::scraperhelper

#endif  // AMBREL_RECEIVER_SCRAPERHELPER_CONTROLLER_TEST_UTIL_H_
