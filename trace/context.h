// Spans in contexts: the span of an operation travels down its call chain in
// the operation's context.
#ifndef AMBREL_TRACE_CONTEXT_H_
#define AMBREL_TRACE_CONTEXT_H_

#include <memory>

#include "platform/context/context.h"
#include "trace/spancontext.h"
#include "trace/trace.h"

namespace ambrel::trace {

// A child of `parent` that holds `span`; `parent` keeps what it holds, and its
// other values stay visible through the child. A null `span` hides the span of
// every ancestor.
Context ContextWithSpan(const Context& parent, std::shared_ptr<Span> span);

// The span of the nearest context in `ctx`'s chain that holds one; the no-op
// span when there is none, or when that nearest one holds a null span.
std::shared_ptr<Span> SpanFromContext(const Context& ctx);

// The span context of `SpanFromContext(ctx)`: all zero for the no-op span.
trace::SpanContext SpanContextFromContext(const Context& ctx);

}  // namespace ambrel::trace

#endif  // AMBREL_TRACE_CONTEXT_H_
