#include "internal/obsreportconfig/obsmetrics/obsmetrics.h"

#include <string>

namespace ambrel::obsmetrics {
namespace {

stats::TagKey Key(std::string_view name) {
  return stats::NewTagKey(std::string(name)).value;  // the names are valid
}

stats::Int64Measure Measure(std::string_view prefix, std::string_view name,
                            std::string_view description) {
  std::string full(prefix);
  full += name;
  return stats::Int64(full, description, "1");
}

Definitions Define() {
  Definitions d;
  // Members are assigned one by one, in declaration order, so that measures
  // register in that order.
  d.TagKeyExporter = Key(ExporterKey);
  d.ExporterSentSpans =
      Measure(ExporterPrefix, "sent_spans", "Number of spans successfully sent to destination.");
  d.ExporterFailedToSendSpans =
      Measure(ExporterPrefix, "send_failed_spans",
              "Number of spans in failed attempts to send to destination.");
  d.ExporterSentMetricPoints = Measure(ExporterPrefix, "sent_metric_points",
                                       "Number of metric points successfully sent to destination.");
  d.ExporterFailedToSendMetricPoints =
      Measure(ExporterPrefix, "send_failed_metric_points",
              "Number of metric points in failed attempts to send to destination.");
  d.ExporterSentLogRecords = Measure(ExporterPrefix, "sent_log_records",
                                     "Number of log record successfully sent to destination.");
  d.ExporterFailedToSendLogRecords =
      Measure(ExporterPrefix, "send_failed_log_records",
              "Number of log records in failed attempts to send to destination.");

  d.TagKeyProcessor = Key(ProcessorKey);
  d.ProcessorAcceptedSpans =
      Measure(ProcessorPrefix, AcceptedSpansKey,
              "Number of spans successfully pushed into the next component in the pipeline.");
  d.ProcessorRefusedSpans =
      Measure(ProcessorPrefix, RefusedSpansKey,
              "Number of spans that were rejected by the next component in the pipeline.");
  d.ProcessorDroppedSpans =
      Measure(ProcessorPrefix, "dropped_spans", "Number of spans that were dropped.");
  d.ProcessorAcceptedMetricPoints = Measure(
      ProcessorPrefix, AcceptedMetricPointsKey,
      "Number of metric points successfully pushed into the next component in the pipeline.");
  d.ProcessorRefusedMetricPoints =
      Measure(ProcessorPrefix, RefusedMetricPointsKey,
              "Number of metric points that were rejected by the next component in the pipeline.");
  d.ProcessorDroppedMetricPoints = Measure(ProcessorPrefix, "dropped_metric_points",
                                           "Number of metric points that were dropped.");
  d.ProcessorAcceptedLogRecords =
      Measure(ProcessorPrefix, AcceptedLogRecordsKey,
              "Number of log records successfully pushed into the next component in the pipeline.");
  d.ProcessorRefusedLogRecords =
      Measure(ProcessorPrefix, RefusedLogRecordsKey,
              "Number of log records that were rejected by the next component in the pipeline.");
  d.ProcessorDroppedLogRecords =
      Measure(ProcessorPrefix, "dropped_log_records", "Number of log records that were dropped.");

  d.TagKeyReceiver = Key(ReceiverKey);
  d.TagKeyTransport = Key(TransportKey);
  d.ReceiverAcceptedSpans = Measure(ReceiverPrefix, AcceptedSpansKey,
                                    "Number of spans successfully pushed into the pipeline.");
  d.ReceiverRefusedSpans = Measure(ReceiverPrefix, RefusedSpansKey,
                                   "Number of spans that could not be pushed into the pipeline.");
  d.ReceiverAcceptedMetricPoints =
      Measure(ReceiverPrefix, AcceptedMetricPointsKey,
              "Number of metric points successfully pushed into the pipeline.");
  d.ReceiverRefusedMetricPoints =
      Measure(ReceiverPrefix, RefusedMetricPointsKey,
              "Number of metric points that could not be pushed into the pipeline.");
  d.ReceiverAcceptedLogRecords =
      Measure(ReceiverPrefix, AcceptedLogRecordsKey,
              "Number of log records successfully pushed into the pipeline.");
  d.ReceiverRefusedLogRecords =
      Measure(ReceiverPrefix, RefusedLogRecordsKey,
              "Number of log records that could not be pushed into the pipeline.");

  d.TagKeyScraper = Key(ScraperKey);
  d.ScraperScrapedMetricPoints = Measure(ScraperPrefix, ScrapedMetricPointsKey,
                                         "Number of metric points successfully scraped.");
  d.ScraperErroredMetricPoints = Measure(ScraperPrefix, ErroredMetricPointsKey,
                                         "Number of metric points that were unable to be scraped.");
  return d;
}

}  // namespace

const Definitions& Defs() {
  static const Definitions defs = Define();
  return defs;
}

}  // namespace ambrel::obsmetrics
