/*
 * Reports a scrape as one span and two measurements. `NewScraper` fixes the tags, the tracer and
 * the full span name, `StartMetricsOp` puts tags and span on a context, and `EndMetricsOp` splits
 * the count by the kind of error before it passes both numbers to `internal::endOp`.
 */
#include "obsreport/scraper.h"

#include "internal/obsreportconfig/obsmetrics/obsmetrics.h"
#include "obsreport/internal.h"
#include "receiver/scrapererror/scrapeerror.h"

namespace ambrel::obsreport {

Scraper NewScraper(const ScraperSettings& cfg) {
  const obsmetrics::Definitions& defs = obsmetrics::Defs();
  std::string receiver = cfg.ReceiverID.String(), scraper = cfg.Scraper.String();
  Scraper s;
  s.receiverID_ = cfg.ReceiverID;
  s.scraper_ = cfg.Scraper;
  s.mutators_ = {
      stats::Upsert(defs.TagKeyReceiver, receiver, stats::Propagation::kNone),
      stats::Upsert(defs.TagKeyScraper, scraper, stats::Propagation::kNone),
  };
  s.tracer_ = internal::TracerOf(cfg.ReceiverCreateSettings, scraper);
  s.span_name_ = std::string(obsmetrics::ScraperPrefix) + receiver + "/" + scraper +
                 std::string(obsmetrics::ScraperMetricsOperationSuffix);
  return s;
}

Context Scraper::StartMetricsOp(const Context& ctx) const {
  // The tags go on first, so the context that the tracer derives holds them as well as the span.
  return tracer_->Start(internal::WithTags(ctx, mutators_), span_name_, {}).first;
}

void Scraper::EndMetricsOp(const Context& ctx, int64_t numScrapedMetrics, const Error& err) const {
  int64_t scraped = numScrapedMetrics, errored = 0;
  if (err) {
    if (const auto* partial = errors::KindOf<scrapererror::PartialScrapeError>(err)) {
      // The failed items are not taken off the scraped count: 5 scraped with 3 failed reports 5
      // and 3.
      errored = partial->Failed;
    } else {
      // Copied before `scraped` is cleared; the other order would report 0 for both.
      errored = scraped;
      scraped = 0;
    }
  }
  const obsmetrics::Definitions& d = obsmetrics::Defs();
  internal::endOp(ctx, "metrics", err,
                  {d.ScraperScrapedMetricPoints, obsmetrics::ScrapedMetricPointsKey, scraped},
                  {d.ScraperErroredMetricPoints, obsmetrics::ErroredMetricPointsKey, errored});
}

}  // namespace ambrel::obsreport
