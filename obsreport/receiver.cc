/*
 * Turns each receive operation into one span and a pair of measurements. The start methods differ
 * only in the suffix of the span name and meet in startOp, which tags the context and opens the
 * span. The end methods pick the signal's measures and keys, and the private endOp splits the item
 * count. The context a start returns carries the tags and the span to the end, as the Receiver
 * keeps nothing per operation.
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
  // Built once and applied at each start. An empty transport still becomes a tag with an empty
  // value, although startOp leaves it off the span.
  r.mutators_ = {
      stats::Upsert(defs.TagKeyReceiver, id, stats::Propagation::kNone),
      stats::Upsert(defs.TagKeyTransport, cfg.Transport, stats::Propagation::kNone),
  };
  r.tracer_ = internal::tracerOf(cfg.ReceiverCreateSettings, id);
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

Context Receiver::startOp(const Context& ctx, std::string_view operationSuffix) const {
  // Tagged before the branch, so that either way the returned context holds the tags that the
  // measurements at the end are recorded with.
  Context tagged = internal::withTags(ctx, mutators_);
  std::string name = spanNamePrefix_;
  name += operationSuffix;
  Context result;
  std::shared_ptr<trace::Span> span;
  if (longLivedCtx_) {
    const trace::SpanStartOption options[] = {
        trace::WithLinks({trace::Link{trace::SpanContextFromContext(ctx), {}}})};
    // Starting from Background() offers the tracer no parent, which makes the span a root. The
    // context that comes with it is dropped, since it lacks the tags and the caller's values; the
    // span goes into the tagged context instead.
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

void Receiver::endOp(const Context& ctx, std::string_view format, int64_t numReceivedItems,
                     const Error& err, const stats::Int64Measure& acceptedMeasure,
                     const stats::Int64Measure& refusedMeasure, std::string_view acceptedKey,
                     std::string_view refusedKey) const {
  // All or nothing: 32 items without an error give 32 accepted and 0 refused, with an error 0 and
  // 32. The zero is reported too.
  internal::endOp(ctx, format, err, {acceptedMeasure, acceptedKey, err ? 0 : numReceivedItems},
                  {refusedMeasure, refusedKey, err ? numReceivedItems : 0});
}

}  // namespace ambrel::obsreport
