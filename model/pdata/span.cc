/*
 * Copies spans, events, links and statuses through the getters and setters of their handles, and
 * names kinds and codes by casting them to the schema's enums. A span copy works down into its
 * event list, its link list and its status, each of which does its own copying. Every record copy
 * returns at once when both handles view the same record.
 */
#include "model/pdata/span.h"

#include <ostream>

namespace ambrel::pdata {

namespace v1 = proto::trace::v1;

std::string String(SpanKind k) { return v1::String(static_cast<v1::Span_SpanKind>(k)); }
std::ostream& operator<<(std::ostream& os, SpanKind k) { return os << String(k); }

std::string String(StatusCode c) { return v1::String(static_cast<v1::Status_StatusCode>(c)); }
std::ostream& operator<<(std::ostream& os, StatusCode c) { return os << String(c); }

void SpanEvent::CopyTo(SpanEvent dest) const {
  // Compares addresses, not contents: two separate events with equal fields still go through the
  // copy.
  if (&Ref() == &dest.Ref()) return;
  dest.SetTimestamp(Timestamp());
  dest.SetName(Name());
  CopyAttributesTo(dest);
}

void SpanLink::CopyTo(SpanLink dest) const {
  if (&Ref() == &dest.Ref()) return;
  CopyIdentifiersTo(dest);
  dest.SetTraceState(TraceState());
  CopyAttributesTo(dest);
}

void SpanStatus::CopyTo(SpanStatus dest) const {
  if (&Ref() == &dest.Ref()) return;
  dest.SetCode(Code());
  dest.SetMessage(Message());
}

void Span::CopyTo(Span dest) const {
  if (&Ref() == &dest.Ref()) return;
  CopyIdentifiersTo(dest);
  dest.SetTraceState(TraceState());
  dest.SetParentSpanID(ParentSpanID());
  dest.SetName(Name());
  dest.SetKind(Kind());
  dest.SetStartTimestamp(StartTimestamp());
  dest.SetEndTimestamp(EndTimestamp());
  CopyAttributesTo(dest);
  // The list copy does not touch the dropped count, a plain field of the span, so it is copied
  // separately.
  Events().CopyTo(dest.Events());
  dest.SetDroppedEventsCount(DroppedEventsCount());
  Links().CopyTo(dest.Links());
  dest.SetDroppedLinksCount(DroppedLinksCount());
  Status().CopyTo(dest.Status());
}

}  // namespace ambrel::pdata
