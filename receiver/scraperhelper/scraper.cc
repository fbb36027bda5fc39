/*
 * Wraps a plain scrape function as a Scraper. NewScraper rejects an empty function, then lets the
 * options fill in the start and shutdown functions, to which the interface calls forward later.
 */
#include "receiver/scraperhelper/scraper.h"

#include "model/pdata/metrics.h"

namespace ambrel::scraperhelper {
namespace {

const Error& errNilFunc() {
  static const Error err = errors::New("nil scrape func");
  return err;
}

}  // namespace

Result<pdata::Metrics> baseScraper::Scrape(const Context& ctx) { return ScrapeFunc(ctx); }

Error baseScraper::Shutdown(const Context& ctx) {
  return componenthelper::Shutdown(ShutdownFunc, ctx);
}

Error baseScraper::Start(const Context& ctx, component::Host* host) {
  return componenthelper::Start(StartFunc, ctx, host);
}

Result<std::shared_ptr<Scraper>> NewScraper(std::string name, ScrapeFunc scrape,
                                            std::vector<ScraperOption> options) {
  if (!scrape) return errNilFunc();
  auto s =
      std::make_shared<baseScraper>(config::NewComponentID(std::move(name)), std::move(scrape));
  for (const ScraperOption& option : options) {
    // Calling an empty std::function throws, so empty options are skipped.
    if (option) option(*s);
  }
  // Options need the concrete type, so the upcast comes after they have run.
  return std::shared_ptr<Scraper>(std::move(s));
}

}  // namespace ambrel::scraperhelper
