#include "receiver/scraperhelper/controller.h"

#include "component/componenterror/componenterror.h"
#include "model/pdata/metrics.h"
#include "obsreport/receiver.h"
#include "obsreport/scraper.h"
#include "platform/errors/check.h"
#include "platform/logging/logger.h"
#include "receiver/scrapererror/scrapeerror.h"

namespace ambrel::scraperhelper {

struct controller::state {
  config::ComponentID id;
  logging::Logger logger;
  std::shared_ptr<consumer::Metrics> nextConsumer;
  std::vector<std::shared_ptr<Scraper>> scrapers;
  obsreport::Receiver obsrecv;
  component::ReceiverCreateSettings recvSettings;

  // One cycle: every scraper in order, each under its own observability
  // operation, whose context the next one and the hand-over derive from; then
  // the merged batch goes to the next consumer, also when it is empty.
  void scrapeMetricsAndReport(Context ctx) const {
    pdata::Metrics metrics = pdata::NewMetrics();
    for (const std::shared_ptr<Scraper>& scraper : scrapers) {
      const obsreport::Scraper obs = obsreport::NewScraper(
          {.ReceiverID = id, .Scraper = scraper->ID(), .ReceiverCreateSettings = recvSettings});
      ctx = obs.StartMetricsOp(ctx);
      auto [md, err] = scraper->Scrape(ctx);
      if (err) {
        logger.Error("Error scraping metrics", logging::Error(err),
                     logging::String("scraper", scraper->ID().String()));
        if (!scrapererror::IsPartialScrapeError(err)) {
          obs.EndMetricsOp(ctx, 0, err);
          continue;
        }
      }
      // A scraper that gave no batch scraped nothing. The count is taken before
      // the move, which empties md.
      const bool hasBatch = !(md == pdata::Metrics());
      obs.EndMetricsOp(ctx, hasBatch ? md.MetricCount() : 0, err);
      if (hasBatch) md.ResourceMetrics().MoveAndAppendTo(metrics.ResourceMetrics());
    }
    const int64_t points = metrics.DataPointCount();
    ctx = obsrecv.StartMetricsOp(ctx);
    const Error err = nextConsumer->ConsumeMetrics(ctx, metrics);
    obsrecv.EndMetricsOp(ctx, "", points, err);
  }
};

controller::controller(std::shared_ptr<state> s, std::chrono::nanoseconds collectionInterval)
    : state_(std::move(s)), collectionInterval_(collectionInterval) {}

controller::~controller() = default;

ScraperControllerOption AddScraper(std::shared_ptr<Scraper> scraper) {
  AMBREL_CHECK(scraper != nullptr, "AddScraper needs a scraper");
  return [scraper = std::move(scraper)](controller& c) { c.state_->scrapers.push_back(scraper); };
}

ScraperControllerOption WithTickSource(std::shared_ptr<TickSource> ticks) {
  return [ticks = std::move(ticks)](controller& c) { c.tickSource_ = ticks; };
}

Result<std::shared_ptr<component::MetricsReceiver>> NewScraperControllerReceiver(
    const ScraperControllerSettings& cfg, component::ReceiverCreateSettings set,
    std::shared_ptr<consumer::Metrics> nextConsumer, std::vector<ScraperControllerOption> options) {
  if (nextConsumer == nullptr) return componenterror::ErrNilNextConsumer();
  if (cfg.CollectionInterval < std::chrono::nanoseconds(1)) {
    return errors::New("collection_interval must be a positive duration");
  }
  obsreport::Receiver obsrecv =
      obsreport::NewReceiver({.ReceiverID = cfg.ID(), .ReceiverCreateSettings = set});
  auto s = std::make_shared<controller::state>(controller::state{
      .id = cfg.ID(),
      .logger = set.TelemetrySettings.Logger,
      .nextConsumer = std::move(nextConsumer),
      .scrapers = {},
      .obsrecv = std::move(obsrecv),
      .recvSettings = std::move(set),
  });
  std::shared_ptr<controller> c(new controller(std::move(s), cfg.CollectionInterval));
  for (const ScraperControllerOption& option : options) {
    if (option) option(*c);
  }
  return std::shared_ptr<component::MetricsReceiver>(std::move(c));
}

Error controller::Start(const Context& ctx, component::Host* host) {
  if (phase_ == phase::started) return errors::New("scrape controller already started");
  if (phase_ == phase::shutDown) return errors::New("scrape controller already shut down");
  for (const std::shared_ptr<Scraper>& scraper : state_->scrapers) {
    if (Error err = scraper->Start(ctx, host)) return err;
  }
  phase_ = phase::started;
  // The task owns what it uses, so nothing it reads goes away under it.
  task_ = std::jthread([s = std::shared_ptr<const state>(state_), given = tickSource_,
                        interval = collectionInterval_](std::stop_token stop) {
    // The grid starts when the task does.
    std::shared_ptr<TickSource> ticks = given ? given : std::make_shared<GridTicker>(interval);
    while (ticks->WaitForTick(stop)) s->scrapeMetricsAndReport(Background());
  });
  return Error();
}

Error controller::Shutdown(const Context& ctx) {
  if (phase_ == phase::shutDown) return Error();
  const bool started = phase_ == phase::started;
  phase_ = phase::shutDown;
  if (started) {
    task_.request_stop();
    task_.join();  // a cycle in progress finishes first
  }
  Error err;
  for (const std::shared_ptr<Scraper>& scraper : state_->scrapers) {
    err = errors::Append(err, scraper->Shutdown(ctx));
  }
  return err;
}

}  // namespace ambrel::scraperhelper
