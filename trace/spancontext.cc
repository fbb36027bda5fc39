/*
 * Implements the copy-and-change operations, comparison and JSON form of a span context. Each With
 * operation copies the whole object, replaces one field and returns the copy, so calls can be
 * chained and the source stays as it was. JSON output goes through SpanContextConfig, which keeps
 * the member names in one place.
 */
#include "trace/spancontext.h"

#include <utility>

#include "platform/json/writer.h"

namespace ambrel::trace {

std::string SpanContextConfig::MarshalJSON() const {
  json::Writer w;
  w.BeginObject();
  w.Key("TraceID").String(TraceID.String());
  w.Key("SpanID").String(SpanID.String());
  w.Key("TraceFlags").String(TraceFlags.String());
  w.Key("TraceState").String(TraceState.String());
  w.Key("Remote").Bool(Remote);
  w.EndObject();
  return w.Take();
}

SpanContext SpanContext::WithTraceID(const trace::TraceID& id) const {
  SpanContext out = *this;
  out.traceID_ = id;
  return out;
}

SpanContext SpanContext::WithSpanID(const trace::SpanID& id) const {
  SpanContext out = *this;
  out.spanID_ = id;
  return out;
}

SpanContext SpanContext::WithTraceFlags(trace::TraceFlags flags) const {
  SpanContext out = *this;
  out.traceFlags_ = flags;
  return out;
}

SpanContext SpanContext::WithTraceState(trace::TraceState state) const {
  SpanContext out = *this;
  out.traceState_ = std::move(state);
  return out;
}

SpanContext SpanContext::WithRemote(bool remote) const {
  SpanContext out = *this;
  out.remote_ = remote;
  return out;
}

bool SpanContext::Equal(const SpanContext& other) const {
  // The trace state texts are compared last, so they are requested only when the other four parts
  // agree.
  return traceID_ == other.traceID_ && spanID_ == other.spanID_ &&
         traceFlags_ == other.traceFlags_ && remote_ == other.remote_ &&
         traceState_.String() == other.traceState_.String();
}

std::string SpanContext::MarshalJSON() const {
  // The values are matched to the fields of SpanContextConfig by position, so this list must
  // follow their declaration order.
  return SpanContextConfig{traceID_, spanID_, traceFlags_, traceState_, remote_}.MarshalJSON();
}

}  // namespace ambrel::trace
