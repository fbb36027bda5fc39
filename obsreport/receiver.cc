/*
 * Turns one receive operation into a span and two measurements. `NewReceiver` works out the span
 * name prefix, the tag mutators and the tracer once; the public start and end methods only choose
 * a suffix, or a pair of measures with their attribute keys, and hand them to `startOp` and
 * `endOp`. The context that a start returns carries both the tags and the span, so the matching
 * end needs that context and not the caller's.
 */
#include "obsreport/receiver.h"

#include "internal/obsreportconfig/obsmetrics/obsmetrics.h"
#include "obsreport/internal.h"
#include "trace/context.h"

namespace ambrel::obsreport {

Receiver NewReceiver(const ReceiverSettings& cfg) {
  const obsmetrics::Definitions& defs = obsmetrics::Defs();
  std::string id = cfg.ReceiverID.String();
  Receiver r;
  r.spanNamePrefix_ = std::string(obsmetrics::ReceiverPrefix) + id;
  r.transport_ = cfg.Transport;
  r.longLivedCtx_ = cfg.LongLivedCtx;
  // An empty transport still yields a tag, with an empty value, whereas `startOp` leaves the span
  // attribute out in that case.
  r.mutators_ = {
      stats::Upsert(defs.TagKeyReceiver, id, stats::Propagation::kNone),
      stats::Upsert(defs.TagKeyTransport, cfg.Transport, stats::Propagation::kNone),
  };
  r.tracer_ = internal::TracerOf(cfg.ReceiverCreateSettings, id);
  return r;
}

Context Receiver::StartTracesOp(const Context& ctx) const {
  return startOp(ctx, obsmetrics::ReceiveTraceDataOperationSuffix);
}
Context Receiver::StartMetricsOp(const Context& ctx) const {
  return startOp(ctx, obsmetrics::ReceiverMetricsOperationSuffix);
}
Context Receiver::StartLogsOp(const Context& ctx) const {
  return startOp(ctx, obsmetrics::ReceiverLogsOperationSuffix);
}

void Receiver::EndTracesOp(const Context& ctx, std::string_view format, int64_t numReceivedSpans,
                           const Error& err) const {
  const obsmetrics::Definitions& d = obsmetrics::Defs();
  endOp(ctx, format, numReceivedSpans, err, d.ReceiverAcceptedSpans, d.ReceiverRefusedSpans,
        obsmetrics::AcceptedSpansKey, obsmetrics::RefusedSpansKey);
}
void Receiver::EndMetricsOp(const Context& ctx, std::string_view format, int64_t numReceivedPoints,
                            const Error& err) const {
  const obsmetrics::Definitions& d = obsmetrics::Defs();
  endOp(ctx, format, numReceivedPoints, err, d.ReceiverAcceptedMetricPoints,
        d.ReceiverRefusedMetricPoints, obsmetrics::AcceptedMetricPointsKey,
        obsmetrics::RefusedMetricPointsKey);
}
void Receiver::EndLogsOp(const Context& ctx, std::string_view format, int64_t numReceivedLogRecords,
                         const Error& err) const {
  const obsmetrics::Definitions& d = obsmetrics::Defs();
  endOp(ctx, format, numReceivedLogRecords, err, d.ReceiverAcceptedLogRecords,
        d.ReceiverRefusedLogRecords, obsmetrics::AcceptedLogRecordsKey,
        obsmetrics::RefusedLogRecordsKey);
}

Context Receiver::startOp(const Context& ctx, std::string_view operation_suffix) const {
  Context tagged = internal::WithTags(ctx, mutators_);
  // The prefix already ends in the identity, so "postgresql/primary" with the metrics suffix gives
  // "receiver/postgresql/primary/MetricsReceived".
  std::string name = spanNamePrefix_;
  name += operation_suffix;
  Context result;
  std::shared_ptr<trace::Span> span;
  if (longLivedCtx_) {
    const trace::SpanStartOption options[] = {
        trace::WithLinks({trace::Link{trace::SpanContextFromContext(ctx), {}}})};
    // Starting from `Background()` leaves the span without a parent; the link is what still ties
    // it to the caller's span. The context that the tracer returns is dropped, because it does not
    // descend from `ctx` and would lose the caller's values, cancellation and the tags. The span
    // is put on `tagged` instead.
    span = tracer_->Start(Background(), name, options).second;
    result = trace::ContextWithSpan(tagged, span);
  } else {
    std::tie(result, span) = tracer_->Start(tagged, name, {});
  }
  if (!transport_.empty()) {
    const attribute::KeyValue attrs[] = {
        attribute::String(std::string(obsmetrics::TransportKey), transport_)};
    span->SetAttributes(attrs);
  }
  return result;
}

void Receiver::endOp(const Context& ctx, std::string_view format, int64_t num_received_items,
                     const Error& err, const stats::Int64Measure& accepted_measure,
                     const stats::Int64Measure& refused_measure, std::string_view accepted_key,
                     std::string_view refused_key) const {
  // A batch is never split: 32 items give 32 accepted and 0 refused on success, 0 and 32 on an
  // error. The zero side is passed on too.
  internal::endOp(ctx, format, err, {accepted_measure, accepted_key, err ? 0 : num_received_items},
                  {refused_measure, refused_key, err ? num_received_items : 0});
}

}  // namespace ambrel::obsreport
