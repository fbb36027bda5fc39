// The scrape controller: a metrics receiver that runs its scrapers on every
// tick of its collection interval and hands the merged batch to the next
// consumer.
//
//   auto [scraper, err] = scraperhelper::NewScraper("postgresql", scrape);
//   auto [receiver, err2] = scraperhelper::NewScraperControllerReceiver(
//       cfg, set, nextConsumer, {scraperhelper::AddScraper(scraper)});
//   Error started = receiver->Start(ctx, host);
//   ...
//   Error stopped = receiver->Shutdown(ctx);
#ifndef AMBREL_RECEIVER_SCRAPERHELPER_CONTROLLER_H_
#define AMBREL_RECEIVER_SCRAPERHELPER_CONTROLLER_H_

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "component/component.h"
#include "component/settings.h"
#include "consumer/consumer.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"
#include "receiver/scraperhelper/scraper.h"
#include "receiver/scraperhelper/settings.h"
#include "receiver/scraperhelper/ticker.h"

namespace ambrel::scraperhelper {

class controller;

// Changes a controller under construction.
using ScraperControllerOption = std::function<void(controller&)>;

// Appends `scraper` to the controller's scrapers, which run in that order.
ScraperControllerOption AddScraper(std::shared_ptr<Scraper> scraper);

// The scrape task waits on `ticks` instead of a ticker of its own, so that a
// test can drive the cycles by hand.
ScraperControllerOption WithTickSource(std::shared_ptr<TickSource> ticks);

// A scrape controller with the identity and interval of `cfg`. Fails with
// `componenterror::ErrNilNextConsumer()` itself without a next consumer, then
// with "collection_interval must be a positive duration" for an interval
// below one nanosecond. The settings' tracer provider must be set.
Result<std::shared_ptr<component::MetricsReceiver>> NewScraperControllerReceiver(
    const ScraperControllerSettings& cfg, component::ReceiverCreateSettings set,
    std::shared_ptr<consumer::Metrics> nextConsumer,
    std::vector<ScraperControllerOption> options = {});

// Created, then started by a successful `Start`, then shut down by `Shutdown`.
// `Start` and `Shutdown` are called one after the other, not concurrently,
// apart from a `Shutdown` that a scraper or the next consumer calls from the
// scrape task itself.
//
// Every cycle runs on the controller's own scrape task with a new context
// that has no deadline and no values and that only `Shutdown` (or the
// controller's destruction) cancels; the contexts given to `Start` and
// `Shutdown` do not reach it. A slow cycle that finishes is delivered.
//
// Whatever a scraper's `Scrape` or the next consumer's `ConsumeMetrics`
// throws (a `std::exception`, `std::bad_alloc` included, or anything else)
// stops at the cycle: it becomes an error with the exception's `what()` (with
// kNonStandardException for an exception of another type), reported as that
// scraper's plain error (logged, counted, its data dropped) or as the
// consumer's error, and the task goes on ticking.
class controller final : public component::Receiver {
 public:
  // Starts every scraper in order. On the first error, shuts the scrapers it
  // started down again, the last first, with `ctx`, and returns that error
  // combined with theirs; the controller stays created and nothing of it runs,
  // so a later `Start` begins from scratch. Otherwise starts the scrape task,
  // whose first cycle runs one interval later. Fails, starting nothing, once
  // the controller was started or shut down.
  Error Start(const Context& ctx, component::Host* host) override;

  // Stops the scrape task: cancels the context of a cycle in progress and
  // waits for that cycle to finish; then shuts every scraper down in order,
  // also when `Start` failed or never ran, and returns their errors combined.
  //
  // Called from the scrape task itself, it stops the loop and returns at once
  // with no error, without waiting for the cycle it is called from: the task
  // shuts every scraper down as it ends, once that cycle has returned, and
  // logs their combined error ("Error shutting down scrapers"). A later
  // `Shutdown` from another thread waits for the task to end.
  //
  // Later calls do nothing but that wait.
  Error Shutdown(const Context& ctx) override;

  // Stops and joins a running task (cancelling its cycle); does not shut the
  // scrapers down. Destroyed on its own scrape task (the last owner let go
  // inside a cycle), it stops the task and leaves it to end by itself.
  ~controller() override;

 private:
  // What the scrape task uses; shared with it, and not changed once the task
  // runs.
  struct state;

  friend Result<std::shared_ptr<component::MetricsReceiver>> NewScraperControllerReceiver(
      const ScraperControllerSettings&, component::ReceiverCreateSettings,
      std::shared_ptr<consumer::Metrics>, std::vector<ScraperControllerOption>);
  friend ScraperControllerOption AddScraper(std::shared_ptr<Scraper>);
  friend ScraperControllerOption WithTickSource(std::shared_ptr<TickSource>);

  explicit controller(std::shared_ptr<state> s, std::chrono::nanoseconds collectionInterval);

  enum class phase { created, started, shutDown };

  std::shared_ptr<state> state_;
  std::chrono::nanoseconds collectionInterval_;
  std::shared_ptr<TickSource> tickSource_;  // null: a grid ticker of the task's own

  // Guards the phase and the task's identity against a `Shutdown` from the
  // task. Never held while a scraper runs or while the task is joined.
  std::mutex mu_;
  phase phase_ = phase::created;
  std::thread::id taskId_;  // the running task's, once started
  std::stop_source stop_;   // the running task's; a copy, so the task may use it
  std::jthread task_;  // last, so that it is joined before the members above go
};

// The text of the error that an exception of a type not derived from
// `std::exception` becomes.
inline constexpr const char* kNonStandardException =
    "unknown exception (not derived from std::exception)";

}  // namespace ambrel::scraperhelper

#endif  // AMBREL_RECEIVER_SCRAPERHELPER_CONTROLLER_H_
