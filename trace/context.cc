#include "trace/context.h"

#include <utility>

#include "trace/noop.h"

namespace ambrel::trace {

namespace {

// Only this file can name the key, so only ContextWithSpan writes the entry
// and only SpanFromContext reads it.
const ContextKey<std::shared_ptr<Span>> currentSpanKey{"trace.currentSpan"};

}  // namespace

Context ContextWithSpan(const Context& parent, std::shared_ptr<Span> span) {
  return parent.WithValue(currentSpanKey, std::move(span));
}

std::shared_ptr<Span> SpanFromContext(const Context& ctx) {
  const std::shared_ptr<Span>* span = ctx.Value(currentSpanKey);
  if (span == nullptr || *span == nullptr) return NoopSpanInstance();
  return *span;
}

trace::SpanContext SpanContextFromContext(const Context& ctx) {
  return SpanFromContext(ctx)->SpanContext();
}

}  // namespace ambrel::trace
