// The names of the observability surface of receivers, scrapers, processors
// and exporters: tag keys, measures, and the parts of span names and
// attribute keys.
#ifndef AMBREL_INTERNAL_OBSREPORTCONFIG_OBSMETRICS_OBSMETRICS_H_
#define AMBREL_INTERNAL_OBSREPORTCONFIG_OBSMETRICS_OBSMETRICS_H_

#include <string_view>

#include "platform/stats/measure.h"
#include "platform/stats/tag.h"

namespace ambrel::obsmetrics {

// Tag key names, which are also span attribute keys.
inline constexpr std::string_view ReceiverKey = "receiver";
inline constexpr std::string_view TransportKey = "transport";
inline constexpr std::string_view FormatKey = "format";
inline constexpr std::string_view ScraperKey = "scraper";
inline constexpr std::string_view ExporterKey = "exporter";
inline constexpr std::string_view ProcessorKey = "processor";

// Name parts of measures, which are also span attribute keys.
inline constexpr std::string_view AcceptedSpansKey = "accepted_spans";
inline constexpr std::string_view RefusedSpansKey = "refused_spans";
inline constexpr std::string_view AcceptedMetricPointsKey = "accepted_metric_points";
inline constexpr std::string_view RefusedMetricPointsKey = "refused_metric_points";
inline constexpr std::string_view AcceptedLogRecordsKey = "accepted_log_records";
inline constexpr std::string_view RefusedLogRecordsKey = "refused_log_records";
inline constexpr std::string_view ScrapedMetricPointsKey = "scraped_metric_points";
inline constexpr std::string_view ErroredMetricPointsKey = "errored_metric_points";

// Prefixes of measure and span names.
inline constexpr std::string_view ReceiverPrefix = "receiver/";
inline constexpr std::string_view ExporterPrefix = "exporter/";
inline constexpr std::string_view ProcessorPrefix = "processor/";
inline constexpr std::string_view ScraperPrefix = "scraper/";

// Suffixes of the receivers' span names.
inline constexpr std::string_view ReceiveTraceDataOperationSuffix = "/TraceDataReceived";
inline constexpr std::string_view ReceiverMetricsOperationSuffix = "/MetricsReceived";
inline constexpr std::string_view ReceiverLogsOperationSuffix = "/LogsReceived";
inline constexpr std::string_view ScraperMetricsOperationSuffix = "/MetricsScraped";

// The tag keys and measures. They are made once, on the first call, in the
// order of the members below, and never change.
struct Definitions {
  stats::TagKey TagKeyExporter;
  stats::Int64Measure ExporterSentSpans;
  stats::Int64Measure ExporterFailedToSendSpans;
  stats::Int64Measure ExporterSentMetricPoints;
  stats::Int64Measure ExporterFailedToSendMetricPoints;
  stats::Int64Measure ExporterSentLogRecords;
  stats::Int64Measure ExporterFailedToSendLogRecords;

  stats::TagKey TagKeyProcessor;
  stats::Int64Measure ProcessorAcceptedSpans;
  stats::Int64Measure ProcessorRefusedSpans;
  stats::Int64Measure ProcessorDroppedSpans;
  stats::Int64Measure ProcessorAcceptedMetricPoints;
  stats::Int64Measure ProcessorRefusedMetricPoints;
  stats::Int64Measure ProcessorDroppedMetricPoints;
  stats::Int64Measure ProcessorAcceptedLogRecords;
  stats::Int64Measure ProcessorRefusedLogRecords;
  stats::Int64Measure ProcessorDroppedLogRecords;

  stats::TagKey TagKeyReceiver;
  stats::TagKey TagKeyTransport;
  stats::Int64Measure ReceiverAcceptedSpans;
  stats::Int64Measure ReceiverRefusedSpans;
  stats::Int64Measure ReceiverAcceptedMetricPoints;
  stats::Int64Measure ReceiverRefusedMetricPoints;
  stats::Int64Measure ReceiverAcceptedLogRecords;
  stats::Int64Measure ReceiverRefusedLogRecords;

  stats::TagKey TagKeyScraper;
  stats::Int64Measure ScraperScrapedMetricPoints;
  stats::Int64Measure ScraperErroredMetricPoints;
};

// The definitions, made on the first call. Every user of the observability
// reports calls this before it reports, so they exist before any report.
const Definitions& Defs();

}  // namespace ambrel::obsmetrics

#endif  // AMBREL_INTERNAL_OBSREPORTCONFIG_OBSMETRICS_OBSMETRICS_H_
