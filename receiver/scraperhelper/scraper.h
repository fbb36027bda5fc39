// Scrapers: a plain scrape function as a component that a scrape controller
// drives.
#ifndef AMBREL_RECEIVER_SCRAPERHELPER_SCRAPER_H_
#define AMBREL_RECEIVER_SCRAPERHELPER_SCRAPER_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "component/component.h"
#include "component/componenthelper/componenthelper.h"
#include "config/componentid.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"

namespace ambrel::pdata {
class Metrics;
}  // namespace ambrel::pdata

namespace ambrel::scraperhelper {

// One scrape: a batch and an error. With no error or a partial scrape error
// the batch is the data that the scrape got (possibly empty, or the null
// batch, which counts as empty); with any other error the batch is ignored.
using ScrapeFunc = std::function<Result<pdata::Metrics>(const Context& ctx)>;

// A scraper that a scrape controller starts, calls once per cycle and shuts
// down. The controller calls it from its scrape task only.
class Scraper {
 public:
  virtual ~Scraper() = default;
  virtual const config::ComponentID& ID() const = 0;
  virtual Result<pdata::Metrics> Scrape(const Context& ctx) = 0;
  virtual Error Shutdown(const Context& ctx) = 0;
  virtual Error Start(const Context& ctx, component::Host* host) = 0;
};

// The scraper that `NewScraper` makes: its start and shutdown are the plain
// functions (empty ones succeed without work), its scrape the scrape function.
class baseScraper final : public Scraper {
 public:
  baseScraper(config::ComponentID id, scraperhelper::ScrapeFunc scrape)
      : ScrapeFunc(std::move(scrape)), id_(std::move(id)) {}

  const config::ComponentID& ID() const override { return id_; }
  Result<pdata::Metrics> Scrape(const Context& ctx) override;
  Error Shutdown(const Context& ctx) override;
  Error Start(const Context& ctx, component::Host* host) override;

  componenthelper::StartFunc StartFunc;
  componenthelper::ShutdownFunc ShutdownFunc;
  scraperhelper::ScrapeFunc ScrapeFunc;

 private:
  config::ComponentID id_;
};

// Changes a scraper under construction.
using ScraperOption = std::function<void(baseScraper&)>;

// A scraper whose identity has the type `name` and no name part, with
// `options` applied in order. Without a scrape function: no scraper and
// "nil scrape func".
Result<std::shared_ptr<Scraper>> NewScraper(std::string name, ScrapeFunc scrape,
                                            std::vector<ScraperOption> options = {});

}  // namespace ambrel::scraperhelper

#endif  // AMBREL_RECEIVER_SCRAPERHELPER_SCRAPER_H_
