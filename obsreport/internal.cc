/*
 * Supplies a tracer, tagged contexts and a common ending for reported operations: tags that
 * WithTags puts on a context label the counts endOp records with it, and endOp finds the span to
 * end in that same context.
 */
#include "obsreport/internal.h"

#include "internal/obsreportconfig/obsmetrics/obsmetrics.h"
#include "internal/obsreportconfig/obsreportconfig.h"
#include "platform/errors/check.h"
#include "platform/stats/record.h"
#include "trace/context.h"

namespace ambrel::obsreport::internal {

std::shared_ptr<trace::Tracer> TracerOf(const component::ReceiverCreateSettings& set,
                                        std::string_view name) {
  const auto& provider = set.TelemetrySettings.TracerProvider;
  AMBREL_CHECK(provider != nullptr, "the creation settings carry no tracer provider");
  return provider->Tracer(name, {});
}

Context WithTags(const Context& ctx, std::span<const stats::Mutator> mutators) {
  // Only the value is kept, so the caller gets no sign that a tag was refused.
  return stats::New(ctx, mutators).value;
}

void endOp(const Context& ctx, std::string_view format, const Error& err, Count first,
           Count second) {
  std::shared_ptr<trace::Span> span = trace::SpanFromContext(ctx);
  // The level gates the measurements alone; the span below still gets its attributes and status at
  // LevelNone.
  if (obsreportconfig::Level() != configtelemetry::LevelNone) {
    stats::Record(ctx, {first.measure.M(first.value), second.measure.M(second.value)});
  }
  if (span->IsRecording()) {
    const attribute::KeyValue attrs[] = {
        attribute::String(std::string(obsmetrics::FormatKey), std::string(format)),
        attribute::Int64(std::string(first.key), first.value),
        attribute::Int64(std::string(second.key), second.value),
    };
    span->SetAttributes(attrs);
    if (err) span->SetStatus(codes::Error, err.message());
  }
  // Comes last because an ended span takes no more attributes or status.
  span->End({});
}

}  // namespace ambrel::obsreport::internal
