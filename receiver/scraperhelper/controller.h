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
// `Start` and `Shutdown` are called one after the other, not concurrently.
// Every cycle runs on the controller's own scrape task with a new background
// context, so the contexts given to `Start` and `Shutdown` do not reach it.
class controller final : public component::Receiver {
 public:
  // Starts every scraper in order and returns the first error, starting no
  // further scraper and no task then; a failed `Start` leaves the controller
  // created. Otherwise starts the scrape task, whose first cycle runs one
  // interval later. Fails, starting nothing, once the controller was started
  // or shut down.
  Error Start(const Context& ctx, component::Host* host) override;

  // Stops the scrape task and waits for a cycle in progress to finish, then
  // shuts every scraper down in order, also when `Start` failed or never ran,
  // and returns their errors combined. Later calls do nothing.
  Error Shutdown(const Context& ctx) override;

  // Stops and joins a running task; does not shut the scrapers down.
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
  phase phase_ = phase::created;
  std::jthread task_;  // last, so that it is joined before the members above go
};

}  // namespace ambrel::scraperhelper

#endif  // AMBREL_RECEIVER_SCRAPERHELPER_CONTROLLER_H_
