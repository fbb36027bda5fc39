/*
 * Hands out one shared provider, tracer and span, each held in a function-local static that is
 * built on first use, with thread-safe initialisation. Callers can therefore compare them by
 * pointer.
 */
#include "trace/noop.h"

#include "trace/context.h"

namespace ambrel::trace {

std::shared_ptr<TracerProvider> NewNoopTracerProvider() {
  static const std::shared_ptr<TracerProvider> provider = std::make_shared<noopTracerProvider>();
  return provider;
}

std::shared_ptr<trace::Tracer> noopTracerProvider::Tracer(std::string_view,
                                                          std::span<const TracerOption>) const {
  static const std::shared_ptr<trace::Tracer> tracer = std::make_shared<noopTracer>();
  return tracer;
}

std::pair<Context, std::shared_ptr<Span>> noopTracer::Start(
    const Context& ctx, std::string_view, std::span<const SpanStartOption>) const {
  std::shared_ptr<Span> span = SpanFromContext(ctx);
  // The lookup result is never null, so a null cast means another type. The plain no-op span fails
  // the cast too, as the base class of nonRecordingSpan, and is replaced by the shared instance.
  if (dynamic_cast<const nonRecordingSpan*>(span.get()) == nullptr) span = NoopSpanInstance();
  return {ContextWithSpan(ctx, span), span};
}

std::shared_ptr<trace::TracerProvider> noopSpan::TracerProvider() const {
  return NewNoopTracerProvider();
}

const std::shared_ptr<Span>& NoopSpanInstance() {
  static const std::shared_ptr<Span> span = std::make_shared<noopSpan>();
  return span;
}

}  // namespace ambrel::trace
