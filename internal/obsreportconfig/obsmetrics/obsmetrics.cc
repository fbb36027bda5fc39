/*
 * Builds the tag keys and measures of the four component groups once and hands out the same set
 * from then on. Each group has a table whose rows tie a member of Definitions to a name part and a
 * description. Define makes a group's tag keys, then passes its table and prefix to DefineGroup,
 * which registers each measure and stores it in the row's member. The order of the rows and of the
 * calls in Define is therefore the order of registration.
 */
#include "internal/obsreportconfig/obsmetrics/obsmetrics.h"

#include <span>
#include <string>

namespace ambrel::obsmetrics {
namespace {

// One measure of a group: the member it fills, its name part and description.
struct MeasureDef {
  // A pointer to member lets one loop fill different fields of Definitions. A measure field that
  // no row names would stay default-constructed and unregistered.
  stats::Int64Measure Definitions::*member;
  std::string_view name;
  std::string_view description;
};

// Rows stand in the order of the members of Definitions, because DefineGroup registers them from
// first to last.
constexpr MeasureDef kExporterMeasures[] = {
    {&Definitions::ExporterSentSpans, "sent_spans",
     "Number of spans successfully sent to destination."},
    {&Definitions::ExporterFailedToSendSpans, "send_failed_spans",
     "Number of spans in failed attempts to send to destination."},
    {&Definitions::ExporterSentMetricPoints, "sent_metric_points",
     "Number of metric points successfully sent to destination."},
    {&Definitions::ExporterFailedToSendMetricPoints, "send_failed_metric_points",
     "Number of metric points in failed attempts to send to destination."},
    {&Definitions::ExporterSentLogRecords, "sent_log_records",
     "Number of log record successfully sent to destination."},
    {&Definitions::ExporterFailedToSendLogRecords, "send_failed_log_records",
     "Number of log records in failed attempts to send to destination."},
};

// Accepted and refused rows take their name parts from the constants that the receiver table uses
// too. The prefix keeps the names apart: "processor/accepted_spans" and "receiver/accepted_spans".
constexpr MeasureDef kProcessorMeasures[] = {
    {&Definitions::ProcessorAcceptedSpans, AcceptedSpansKey,
     "Number of spans successfully pushed into the next component in the pipeline."},
    {&Definitions::ProcessorRefusedSpans, RefusedSpansKey,
     "Number of spans that were rejected by the next component in the pipeline."},
    {&Definitions::ProcessorDroppedSpans, "dropped_spans", "Number of spans that were dropped."},
    {&Definitions::ProcessorAcceptedMetricPoints, AcceptedMetricPointsKey,
     "Number of metric points successfully pushed into the next component in the pipeline."},
    {&Definitions::ProcessorRefusedMetricPoints, RefusedMetricPointsKey,
     "Number of metric points that were rejected by the next component in the pipeline."},
    {&Definitions::ProcessorDroppedMetricPoints, "dropped_metric_points",
     "Number of metric points that were dropped."},
    {&Definitions::ProcessorAcceptedLogRecords, AcceptedLogRecordsKey,
     "Number of log records successfully pushed into the next component in the pipeline."},
    {&Definitions::ProcessorRefusedLogRecords, RefusedLogRecordsKey,
     "Number of log records that were rejected by the next component in the pipeline."},
    {&Definitions::ProcessorDroppedLogRecords, "dropped_log_records",
     "Number of log records that were dropped."},
};

constexpr MeasureDef kReceiverMeasures[] = {
    {&Definitions::ReceiverAcceptedSpans, AcceptedSpansKey,
     "Number of spans successfully pushed into the pipeline."},
    {&Definitions::ReceiverRefusedSpans, RefusedSpansKey,
     "Number of spans that could not be pushed into the pipeline."},
    {&Definitions::ReceiverAcceptedMetricPoints, AcceptedMetricPointsKey,
     "Number of metric points successfully pushed into the pipeline."},
    {&Definitions::ReceiverRefusedMetricPoints, RefusedMetricPointsKey,
     "Number of metric points that could not be pushed into the pipeline."},
    {&Definitions::ReceiverAcceptedLogRecords, AcceptedLogRecordsKey,
     "Number of log records successfully pushed into the pipeline."},
    {&Definitions::ReceiverRefusedLogRecords, RefusedLogRecordsKey,
     "Number of log records that could not be pushed into the pipeline."},
};

constexpr MeasureDef kScraperMeasures[] = {
    {&Definitions::ScraperScrapedMetricPoints, ScrapedMetricPointsKey,
     "Number of metric points successfully scraped."},
    {&Definitions::ScraperErroredMetricPoints, ErroredMetricPointsKey,
     "Number of metric points that were unable to be scraped."},
};

// Reads only the value of the result, so it relies on being given valid names; Define passes it
// only the constants of the header.
stats::TagKey Key(std::string_view name) {
  return stats::NewTagKey(std::string(name)).value;  // the names are valid
}

// Registers the group's measures in order, named prefix + name part, unit "1".
void DefineGroup(Definitions& d, std::string_view prefix, std::span<const MeasureDef> group) {
  for (const MeasureDef& m : group) {
    // A new string for each row, so that one row's name part does not stay in the next row's name.
    // "exporter/" and "sent_spans" give "exporter/sent_spans".
    std::string name(prefix);
    name += m.name;
    // Member access binds tighter than .*, so this assigns to the field of d that m.member
    // selects.
    d.*m.member = stats::Int64(name, m.description, "1");
  }
}

Definitions Define() {
  Definitions d;
  d.TagKeyExporter = Key(ExporterKey);
  DefineGroup(d, ExporterPrefix, kExporterMeasures);
  d.TagKeyProcessor = Key(ProcessorKey);
  DefineGroup(d, ProcessorPrefix, kProcessorMeasures);
  d.TagKeyReceiver = Key(ReceiverKey);
  // Receivers have two tag keys, both made before the group's measures.
  d.TagKeyTransport = Key(TransportKey);
  DefineGroup(d, ReceiverPrefix, kReceiverMeasures);
  d.TagKeyScraper = Key(ScraperKey);
  DefineGroup(d, ScraperPrefix, kScraperMeasures);
  return d;
}

}  // namespace

const Definitions& Defs() {
  // The language runs this initializer once even when several threads make the first call
  // together; the others wait for it. A second run would register the measures again.
  static const Definitions defs = Define();
  return defs;
}

}  // namespace ambrel::obsmetrics
