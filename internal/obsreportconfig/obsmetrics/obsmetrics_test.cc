/*
 * Pins down the names, descriptions, unit and registration order of what Defs returns. One test
 * checks the tag keys; the other walks a table of expected measures and compares each row with
 * both the member of Definitions and the entry at the same position in the stats registry. Both
 * tests share the process-wide definitions, so whichever runs first causes them to be made.
 */
#include "internal/obsreportconfig/obsmetrics/obsmetrics.h"

#include <gtest/gtest.h>

namespace ambrel::obsmetrics {
namespace {

TEST(ObsMetricsTest, TagKeys) {
  const Definitions& d = Defs();
  // The expected names are written out instead of taken from the header's constants, so a change
  // to a constant fails here.
  EXPECT_EQ(d.TagKeyReceiver.Name(), "receiver");
  EXPECT_EQ(d.TagKeyTransport.Name(), "transport");
  EXPECT_EQ(d.TagKeyScraper.Name(), "scraper");
  EXPECT_EQ(d.TagKeyExporter.Name(), "exporter");
  EXPECT_EQ(d.TagKeyProcessor.Name(), "processor");
}

TEST(ObsMetricsTest, MeasuresInTheirOrder) {
  // This call has to come before the registry is read below: when this test runs alone, it is what
  // registers the measures.
  const Definitions& d = Defs();
  // One expected measure: the member that holds it, its full name with the prefix, and its
  // description.
  struct Want {
    stats::Int64Measure Definitions::*member;
    const char* name;
    const char* description;
  };
  // The row order is part of the expectation, since row i is compared with registry entry i.
  // Exporter measures take positions 0 to 5, processor 6 to 14, receiver 15 to 20 and scraper 21
  // and 22. A new measure needs a row at the place where it is registered.
  const Want want[] = {
      {&Definitions::ExporterSentSpans, "exporter/sent_spans",
       "Number of spans successfully sent to destination."},
      {&Definitions::ExporterFailedToSendSpans, "exporter/send_failed_spans",
       "Number of spans in failed attempts to send to destination."},
      {&Definitions::ExporterSentMetricPoints, "exporter/sent_metric_points",
       "Number of metric points successfully sent to destination."},
      {&Definitions::ExporterFailedToSendMetricPoints, "exporter/send_failed_metric_points",
       "Number of metric points in failed attempts to send to destination."},
      {&Definitions::ExporterSentLogRecords, "exporter/sent_log_records",
       "Number of log record successfully sent to destination."},
      {&Definitions::ExporterFailedToSendLogRecords, "exporter/send_failed_log_records",
       "Number of log records in failed attempts to send to destination."},
      {&Definitions::ProcessorAcceptedSpans, "processor/accepted_spans",
       "Number of spans successfully pushed into the next component in the pipeline."},
      {&Definitions::ProcessorRefusedSpans, "processor/refused_spans",
       "Number of spans that were rejected by the next component in the pipeline."},
      {&Definitions::ProcessorDroppedSpans, "processor/dropped_spans",
       "Number of spans that were dropped."},
      {&Definitions::ProcessorAcceptedMetricPoints, "processor/accepted_metric_points",
       "Number of metric points successfully pushed into the next component in the pipeline."},
      {&Definitions::ProcessorRefusedMetricPoints, "processor/refused_metric_points",
       "Number of metric points that were rejected by the next component in the pipeline."},
      {&Definitions::ProcessorDroppedMetricPoints, "processor/dropped_metric_points",
       "Number of metric points that were dropped."},
      {&Definitions::ProcessorAcceptedLogRecords, "processor/accepted_log_records",
       "Number of log records successfully pushed into the next component in the pipeline."},
      {&Definitions::ProcessorRefusedLogRecords, "processor/refused_log_records",
       "Number of log records that were rejected by the next component in the pipeline."},
      {&Definitions::ProcessorDroppedLogRecords, "processor/dropped_log_records",
       "Number of log records that were dropped."},
      {&Definitions::ReceiverAcceptedSpans, "receiver/accepted_spans",
       "Number of spans successfully pushed into the pipeline."},
      {&Definitions::ReceiverRefusedSpans, "receiver/refused_spans",
       "Number of spans that could not be pushed into the pipeline."},
      {&Definitions::ReceiverAcceptedMetricPoints, "receiver/accepted_metric_points",
       "Number of metric points successfully pushed into the pipeline."},
      {&Definitions::ReceiverRefusedMetricPoints, "receiver/refused_metric_points",
       "Number of metric points that could not be pushed into the pipeline."},
      {&Definitions::ReceiverAcceptedLogRecords, "receiver/accepted_log_records",
       "Number of log records successfully pushed into the pipeline."},
      {&Definitions::ReceiverRefusedLogRecords, "receiver/refused_log_records",
       "Number of log records that could not be pushed into the pipeline."},
      {&Definitions::ScraperScrapedMetricPoints, "scraper/scraped_metric_points",
       "Number of metric points successfully scraped."},
      {&Definitions::ScraperErroredMetricPoints, "scraper/errored_metric_points",
       "Number of metric points that were unable to be scraped."},
  };
  // Nothing else in this process registers measures, so the registry holds
  // exactly these, in the order they were made.
  std::vector<stats::Int64Measure> registered = stats::RegisteredMeasures();
  // A fatal check, because the loop indexes `registered` by the rows of `want` and would read past
  // its end if fewer measures were registered.
  ASSERT_EQ(registered.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    // Adds the measure's name to any failure in this pass, which would otherwise not tell which
    // row it came from.
    SCOPED_TRACE(want[i].name);
    const stats::Int64Measure& m = d.*want[i].member;
    EXPECT_EQ(m.Name(), want[i].name);
    EXPECT_EQ(m.Description(), want[i].description);
    EXPECT_EQ(m.Unit(), "1");
    // Checks the order: registered[6], for instance, has to be the measure in
    // ProcessorAcceptedSpans, the first one after the six of the exporter.
    EXPECT_EQ(registered[i], m);
  }
  // Compares addresses, not contents: a later call has to return the very same object.
  EXPECT_EQ(&Defs(), &d) << "made once";
}

}  // namespace
}  // namespace ambrel::obsmetrics
