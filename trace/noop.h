// The no-op tracing implementation: a provider whose tracers open spans that
// record nothing.
//
// The provider, its tracer and its span are shared stateless objects: any
// number of callers may use them at once, and a span can be used after `End`
// as before.
#ifndef AMBREL_TRACE_NOOP_H_
#define AMBREL_TRACE_NOOP_H_

#include <memory>

#include "trace/trace.h"

namespace ambrel::trace {

// The no-op provider: its `Tracer` gives the no-op tracer whatever the name.
std::shared_ptr<TracerProvider> NewNoopTracerProvider();

class noopTracerProvider final : public TracerProvider {
 public:
  std::shared_ptr<trace::Tracer> Tracer(std::string_view name,
                                        std::span<const TracerOption> options) const override;
};

// `Start` passes on the span of the context when it is a `nonRecordingSpan`
// and opens the no-op span otherwise (also over a span that records); the name
// and the options are ignored. The result context holds the span.
class noopTracer final : public Tracer {
 public:
  std::pair<Context, std::shared_ptr<Span>> Start(
      const Context& ctx, std::string_view name,
      std::span<const SpanStartOption> options) const override;
};

// A span that records nothing: `IsRecording` is false, the span context is all
// zero, the provider is the no-op provider, and everything set is dropped.
class noopSpan : public Span {
 public:
  void AddEvent(std::string_view, std::span<const EventOption>) override {}
  void End(std::span<const SpanEndOption>) override {}
  bool IsRecording() const override { return false; }
  void RecordError(const Error&, std::span<const EventOption>) override {}
  void SetAttributes(std::span<const attribute::KeyValue>) override {}
  void SetName(std::string_view) override {}
  void SetStatus(codes::Code, std::string_view) override {}
  trace::SpanContext SpanContext() const override { return {}; }
  std::shared_ptr<trace::TracerProvider> TracerProvider() const override;

  // Does nothing; not part of the `Span` contract.
  void SetError(bool) {}
};

// A span that carries a span context from elsewhere and records nothing; the
// no-op tracer keeps it as the span of the contexts it opens under it.
class nonRecordingSpan final : public noopSpan {
 public:
  explicit nonRecordingSpan(trace::SpanContext sc) : sc_(std::move(sc)) {}
  trace::SpanContext SpanContext() const override { return sc_; }

 private:
  trace::SpanContext sc_;
};

// The one no-op span that the no-op tracer and `SpanFromContext` hand out.
const std::shared_ptr<Span>& NoopSpanInstance();

}  // namespace ambrel::trace

#endif  // AMBREL_TRACE_NOOP_H_
