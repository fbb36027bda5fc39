// The observability report of one scraper operation: a span and two
// measurements (scraped and errored metric points), tagged with the
// receiver's and the scraper's identities.
#ifndef AMBREL_OBSREPORT_SCRAPER_H_
#define AMBREL_OBSREPORT_SCRAPER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "component/settings.h"
#include "config/componentid.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"
#include "platform/stats/tag.h"
#include "trace/trace.h"

namespace ambrel::obsreport {

struct ScraperSettings {
  config::ComponentID ReceiverID{};
  config::ComponentID Scraper{};
  // Its tracer provider must be set.
  component::ReceiverCreateSettings ReceiverCreateSettings{};
};

// Immutable after construction.
class Scraper {
 public:
  // A context with the receiver and scraper tags and a new span named
  // "scraper/<receiver>/<scraper>/MetricsScraped".
  Context StartMetricsOp(const Context& ctx) const;

  // Given the context that `StartMetricsOp` returned. A partial scrape error
  // (the error itself, not one it wraps) counts its failed items as errored
  // and keeps `numScrapedMetrics`; any other error counts them all as errored.
  void EndMetricsOp(const Context& ctx, int64_t numScrapedMetrics, const Error& err) const;

 private:
  friend Scraper NewScraper(const ScraperSettings& cfg);
  Scraper() = default;

  config::ComponentID receiverID_;
  config::ComponentID scraper_;
  std::vector<stats::Mutator> mutators_;
  std::shared_ptr<trace::Tracer> tracer_;
  std::string span_name_;
};

Scraper NewScraper(const ScraperSettings& cfg);

}  // namespace ambrel::obsreport

#endif  // AMBREL_OBSREPORT_SCRAPER_H_
