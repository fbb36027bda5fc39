/*
 * Builds scrapers through NewScraper and checks that a null scrape function is refused and that
 * calls on a scraper reach the functions it was given, with their results handed back unchanged.
 */
#include "receiver/scraperhelper/scraper.h"

#include <gtest/gtest.h>

#include "model/pdata/metrics.h"

namespace ambrel::scraperhelper {
namespace {

TEST(ScraperTest, NeedsAScrapeFunction) {
  auto [scraper, err] = NewScraper("postgresql", nullptr);
  EXPECT_EQ(scraper, nullptr);
  EXPECT_EQ(err.message(), "nil scrape func");
}

TEST(ScraperTest, WrapsItsFunctions) {
  const pdata::Metrics batch = pdata::NewMetrics();
  const Error scrape_err = errors::New("partly"), start_err = errors::New("start");
  int starts = 0;
  auto [scraper, err] = NewScraper(
      "postgresql", [&](const Context&) { return Result<pdata::Metrics>(batch, scrape_err); },
      {[&](baseScraper& s) {
        // The reference captures reach locals of the test, which outlive the calls made through
        // the scraper.
        s.StartFunc = [&](const Context&, component::Host*) {
          ++starts;
          return start_err;
        };
      }});
  // Stops the test on failure, since the lines below dereference the scraper.
  ASSERT_FALSE(err);
  EXPECT_EQ(scraper->ID(), config::NewComponentID("postgresql"));
  EXPECT_EQ(scraper->ID().Name(), "");

  auto [md, scrape_got] = scraper->Scrape(Background());
  EXPECT_EQ(md, batch) << "the function's results, unchanged";
  // A scrape error does not displace the batch: both come back.
  EXPECT_EQ(scrape_got, scrape_err);
  EXPECT_EQ(scraper->Start(Background(), nullptr), start_err);
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(scraper->Shutdown(Background())) << "no shutdown function: nothing to do";
}

}  // namespace
}  // namespace ambrel::scraperhelper
