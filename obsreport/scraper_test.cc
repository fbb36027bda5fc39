/*
 * Checks what a scraper operation leaves in the test sink and the recording tracer provider. A
 * table of errors shows how the counts are divided between scraped and errored, and a second test
 * shows that the operation's span sits below the caller's span and ends without ending it.
 */
#include "obsreport/scraper.h"

#include <gtest/gtest.h>

#include "obsreport/obsreport_test_util.h"
#include "receiver/scrapererror/scrapeerror.h"
#include "trace/context.h"

namespace ambrel::obsreport {
namespace {

using ScraperTest = ObsReportTest;

TEST_F(ScraperTest, MetricsOperation) {
  struct Case {
    const char* name;
    Error err;
    int64_t want_scraped, want_errored;
  };
  const Error partial = scrapererror::NewPartialScrapeError(errors::New("some rows"), 3);
  // Every case reports 5 metrics. The last two give the same counts, because a partial error that
  // is wrapped is treated like a plain one.
  const Case cases[] = {
      {"no error", Error(), 5, 0},
      {"a partial error", partial, 5, 3},
      {"a plain error", errors::New("down"), 0, 5},
      {"an error wrapping a partial one", errors::Wrapf("scrape: ", partial), 0, 5},
  };
  const config::ComponentID receiver = ID("postgresql/primary");
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    size_t before = sink_->Rows().size();
    Scraper obs = NewScraper({.ReceiverID = receiver,
                              .Scraper = config::NewComponentID("pgscraper"),
                              .ReceiverCreateSettings = Settings()});
    Context ctx = obs.StartMetricsOp(Background());
    // Checked on the context before the end call, since the tags are attached by the start.
    EXPECT_EQ(TextsOf(stats::FromContext(ctx)),
              (Pairs{{"receiver", "postgresql/primary"}, {"scraper", "pgscraper"}}));
    obs.EndMetricsOp(ctx, 5, tc.err);

    std::vector<stats::testing::Row> rows = sink_->Rows();
    // Must stop the test on a mismatch, because both new rows are indexed below: scraped at
    // `before`, errored right after it.
    ASSERT_EQ(rows.size(), before + 2);
    EXPECT_EQ(rows[before].measure, "scraper/scraped_metric_points");
    EXPECT_EQ(rows[before].value, tc.want_scraped);
    EXPECT_EQ(rows[before + 1].measure, "scraper/errored_metric_points");
    EXPECT_EQ(rows[before + 1].value, tc.want_errored);
    EXPECT_EQ(rows[before + 1].call, rows[before].call);

    const tracetest::SpanRecord span = provider_->Spans().back();
    // The receiver's identity has a slash of its own, so the name has five parts here instead of
    // four.
    EXPECT_EQ(span.name, "scraper/postgresql/primary/pgscraper/MetricsScraped");
    EXPECT_EQ(span.tracer, "pgscraper") << "the tracer is named after the scraper";
    EXPECT_EQ(span.ends, 1);
    // The format is the fixed text "metrics", and both counts are present even when one is 0.
    EXPECT_EQ(TextsOf(span.attributes),
              (Pairs{{"format", "metrics"},
                     {"scraped_metric_points", std::to_string(tc.want_scraped)},
                     {"errored_metric_points", std::to_string(tc.want_errored)}}));
    EXPECT_EQ(span.status_code, tc.err ? codes::Error : codes::Unset);
    // A success has the empty text as its message, so the case without an error needs no branch.
    EXPECT_EQ(span.status_description, tc.err.message());
  }
}

TEST_F(ScraperTest, SpanIsAChildOfTheCallersSpan) {
  auto [caller_ctx, caller] = provider_->Tracer("caller", {})->Start(Background(), "caller", {});
  Scraper obs = NewScraper({.ReceiverID = config::NewComponentID("r"),
                            .Scraper = config::NewComponentID("s"),
                            .ReceiverCreateSettings = Settings()});
  Context ctx = obs.StartMetricsOp(caller_ctx);
  // The caller's span was started earlier, so the last one recorded belongs to the operation.
  const tracetest::SpanRecord span = provider_->Spans().back();
  EXPECT_TRUE(span.parent.Equal(caller->SpanContext()));
  // Work done under the returned context is thus attached to the scrape span and not to the
  // caller's.
  EXPECT_TRUE(trace::SpanContextFromContext(ctx).Equal(span.span_context));
  obs.EndMetricsOp(ctx, 0, Error());
  EXPECT_EQ(caller->IsRecording(), true) << "only the operation's own span is ended";
}

}  // namespace
}  // namespace ambrel::obsreport
