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
#include <future>
#include <memory>
#include <mutex>
#include <optional>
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
// `Start` and `Shutdown` may be called from any threads, also at the same time,
// and from the scrapers and the next consumer. The controller never calls its
// scrapers concurrently.
//
// Every cycle runs on the controller's own scrape task with a new context
// that has no deadline and no values and that only `Shutdown` (or the
// controller's destruction) cancels; the contexts given to `Start` and
// `Shutdown` do not reach it. A slow cycle that finishes is delivered.
//
// Whatever a scraper's `Start`, `Scrape` or `Shutdown` or the next consumer's
// `ConsumeMetrics` throws becomes an error whose text is the exception's
// `what()` for a `std::exception` (`std::bad_alloc` included),
// kExceptionWithoutText for one whose `what()` is empty or null, and
// kNonStandardException for an exception of any other type. It is handled as
// if it had been returned: a start or shutdown error of that scraper, or the
// cycle's plain error of that scraper (logged, counted, its data dropped) or
// the consumer's error, after which the task goes on ticking. Nothing that
// they throw gets out of `Start` or `Shutdown`.
class controller final : public component::Receiver {
 public:
  // Starts every scraper in order, then the scrape task, whose first cycle
  // runs one interval later. On the first error (a scraper's, or "cannot start
  // the scrape task: " and the reason when no thread can be made for it),
  // shuts the scrapers it started down again, the last first, with `ctx`, and
  // returns that error combined with theirs; the controller stays created and
  // nothing of it runs, so a later `Start` begins from scratch. Fails, starting
  // nothing, once a `Shutdown` has come in ("scrape controller already shut
  // down"), and once the controller was started or while another `Start` runs
  // ("scrape controller already started").
  //
  // A `Shutdown` that comes while `Start` runs, from another thread or from a
  // scraper's `Start`, wins: `Start` starts no further scraper and no task,
  // shuts every scraper down in order on that call's behalf, with its context,
  // and fails with "scrape controller already shut down" (or with its start
  // error as above, when one came first).
  Error Start(const Context& ctx, component::Host* host) override;

  // Stops the scrape task: cancels the context of a cycle in progress and
  // waits for that cycle to finish; then shuts every scraper down in order,
  // also when `Start` failed or never ran, and returns their errors combined.
  // While a `Start` runs on another thread, it leaves the scrapers to that
  // `Start` and returns their errors once it has shut them down.
  //
  // Called from the scrape task itself, it stops the loop and returns at once
  // with no error, without waiting for the cycle it is called from: the task
  // shuts every scraper down as it ends, once that cycle has returned, and
  // logs their combined error ("Error shutting down scrapers"). Called from a
  // scraper's `Start`, it returns at once as well, and `Start` shuts every
  // scraper down and logs their error likewise before it returns.
  //
  // Only the first call does any of this. Every later call, also one made at
  // the same time, does nothing but wait until that work is done (the
  // scrapers are shut down, the task has stopped cycling) and returns no
  // error; made on a thread that the work itself runs on or waits for (the
  // scrape task, or inside a scraper's `Shutdown`), it returns at once.
  Error Shutdown(const Context& ctx) override;

  // Stops and joins a running task (cancelling its cycle); does not shut the
  // scrapers down. Destroyed on its own scrape task (the last owner let go
  // inside a cycle), it stops the task and leaves it to end by itself.
  ~controller() override;

 private:
  // What the scrape task uses; shared with it, and not changed once the task
  // runs.
  struct State;

  friend Result<std::shared_ptr<component::MetricsReceiver>> NewScraperControllerReceiver(
      const ScraperControllerSettings&, component::ReceiverCreateSettings,
      std::shared_ptr<consumer::Metrics>, std::vector<ScraperControllerOption>);
  friend ScraperControllerOption AddScraper(std::shared_ptr<Scraper>);
  friend ScraperControllerOption WithTickSource(std::shared_ptr<TickSource>);

  explicit controller(std::shared_ptr<State> s, std::chrono::nanoseconds collectionInterval);

  enum class Phase { kCreated, kStarted, kShutDown };

  // A `Shutdown` that came while `Start` ran and left the scrapers to it.
  struct LeftShutdown {
    Context ctx;
    bool caller_waits;  // else it came from a scraper's `Start` and returned
  };

  std::shared_ptr<State> state_;
  std::chrono::nanoseconds collectionInterval_;
  std::shared_ptr<TickSource> tick_source_;  // null: a grid ticker of the task's own

  // Guards the members below but `shutdown_done_`, which is set at
  // construction, and the task, which `Start` assigns under it and the first
  // `Shutdown` alone joins. `phase_` is `Phase::kShutDown` from the moment the
  // first `Shutdown` comes in. Never held while a scraper runs, while the task
  // is joined or while a call waits.
  std::mutex mu_;
  Phase phase_ = Phase::kCreated;
  std::stop_source stop_;       // the running task's; a copy, so the task may use it
  bool start_running_ = false;  // a `Start` is under way
  std::optional<LeftShutdown> shutdown_left_to_start_;
  // Ready once the first `Shutdown`'s work is done, with the scrapers' error.
  const std::shared_future<Error> shutdown_done_;
  std::jthread task_;  // last, so that it is joined before the members above go
};

// The text of the error that an exception of a type not derived from
// `std::exception` becomes.
inline constexpr const char* kNonStandardException =
    "unknown exception (not derived from std::exception)";

// The text of the error that a `std::exception` whose `what()` is empty or
// null becomes.
inline constexpr const char* kExceptionWithoutText =
    "exception without a text (its what() is empty or null)";

namespace internal {

// For tests only: the next scrape task that a controller starts gets no
// thread, as when the process has none left (`std::system_error`).
void FailNextTaskThreadForTesting() noexcept;

}  // namespace internal

}  // namespace ambrel::scraperhelper

#endif  // AMBREL_RECEIVER_SCRAPERHELPER_CONTROLLER_H_
