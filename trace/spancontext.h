// The immutable identity of a span.
#ifndef AMBREL_TRACE_SPANCONTEXT_H_
#define AMBREL_TRACE_SPANCONTEXT_H_

#include <string>

#include "trace/ids.h"
#include "trace/tracestate.h"

namespace ambrel::trace {

// The five parts of a span context under their public names, which are also
// the member names of its JSON form.
struct SpanContextConfig {
  trace::TraceID TraceID;
  trace::SpanID SpanID;
  trace::TraceFlags TraceFlags;
  trace::TraceState TraceState;
  bool Remote = false;

  // {"TraceID":"<hex>","SpanID":"<hex>","TraceFlags":"<hex>","TraceState":"<text>","Remote":<bool>}
  std::string MarshalJSON() const;
};

// A span's trace and span identifiers, trace flags, trace state and whether it
// came from another process. The zero value has zero identifiers, no flags, an
// empty state and is not remote. The With... operations return changed copies.
class SpanContext {
 public:
  SpanContext() = default;

  const trace::TraceID& TraceID() const noexcept { return traceID_; }
  const trace::SpanID& SpanID() const noexcept { return spanID_; }
  trace::TraceFlags TraceFlags() const noexcept { return traceFlags_; }
  const trace::TraceState& TraceState() const noexcept { return traceState_; }
  bool IsRemote() const noexcept { return remote_; }

  bool IsSampled() const noexcept { return traceFlags_.IsSampled(); }
  bool HasTraceID() const noexcept { return traceID_.IsValid(); }
  bool HasSpanID() const noexcept { return spanID_.IsValid(); }
  // Both identifiers are valid.
  bool IsValid() const noexcept { return HasTraceID() && HasSpanID(); }

  SpanContext WithTraceID(const trace::TraceID& id) const;
  SpanContext WithSpanID(const trace::SpanID& id) const;
  SpanContext WithTraceFlags(trace::TraceFlags flags) const;
  SpanContext WithTraceState(trace::TraceState state) const;
  SpanContext WithRemote(bool remote) const;

  // Same identifiers, flags and remote flag, and trace states of the same text
  // (so the order of their members counts).
  bool Equal(const SpanContext& other) const;

  // The JSON form of the `SpanContextConfig` of the five parts.
  std::string MarshalJSON() const;

 private:
  trace::TraceID traceID_;
  trace::SpanID spanID_;
  trace::TraceFlags traceFlags_;
  trace::TraceState traceState_;
  bool remote_ = false;
};

}  // namespace ambrel::trace

#endif  // AMBREL_TRACE_SPANCONTEXT_H_
