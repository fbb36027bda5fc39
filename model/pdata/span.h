// Span: the handle over one span (a timed operation of a trace), with the
// handles of its events (SpanEvent), its links to other spans (SpanLink) and
// its status (SpanStatus), their lists, and the value types SpanKind,
// StatusCode and TraceState.
//
// These are the data model's own types: the instrumentation API's status
// codes, span kinds and trace states are separate types with other numbers
// and forms, and nothing converts between the two.
//
// Setters store their argument unchanged, with no check of range, content or
// consistency (a parent identifier equal to the span's own, an end before the
// start, a kind or code outside the tables).
#ifndef AMBREL_MODEL_PDATA_SPAN_H_
#define AMBREL_MODEL_PDATA_SPAN_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "model/internal/data/protogen/trace/v1/trace.pb.h"
#include "model/pdata/accessors.h"
#include "model/pdata/internal/handle.h"
#include "model/pdata/internal/lists.h"
#include "model/pdata/spanid.h"
#include "model/pdata/timestamp.h"

namespace ambrel::pdata {

// The numbers of the schema's Span_SpanKind; a span may hold any other.
enum SpanKind : int32_t {
  SpanKindUnspecified = 0,
  SpanKindInternal = 1,
  SpanKindServer = 2,
  SpanKindClient = 3,
  SpanKindProducer = 4,
  SpanKindConsumer = 5,
};

// The schema's name ("SPAN_KIND_SERVER"), else the value in signed decimal.
std::string String(SpanKind k);
std::ostream& operator<<(std::ostream& os, SpanKind k);

// The numbers of the schema's Status_StatusCode (ok 1, error 2); a status may
// hold any other.
enum StatusCode : int32_t {
  StatusCodeUnset = 0,
  StatusCodeOk = 1,
  StatusCodeError = 2,
};

// The schema's name ("STATUS_CODE_OK"), else the value in signed decimal.
std::string String(StatusCode c);
std::ostream& operator<<(std::ostream& os, StatusCode c);

// A trace state: text stored and returned unchanged, never parsed; two are
// equal when their bytes are.
using TraceState = std::string;

// One event of a span: its time, name and attributes.
class SpanEvent : public internal::HandleBase<SpanEvent, proto::trace::v1::Span_Event>,
                  public internal::CountedAttributes<SpanEvent> {
 public:
  using HandleBase::HandleBase;

  pdata::Timestamp Timestamp() const { return pdata::Timestamp(Ref().TimeUnixNano); }
  void SetTimestamp(pdata::Timestamp v) const { Ref().TimeUnixNano = static_cast<uint64_t>(v); }
  const std::string& Name() const { return Ref().Name; }
  void SetName(std::string_view v) const { Ref().Name.assign(v); }

  // dest takes the whole event; this record becomes the zero event.
  void MoveTo(SpanEvent dest) const { internal::MoveRecord(Ref(), dest.Ref()); }
  // Time, name, attributes, dropped-attributes count.
  void CopyTo(SpanEvent dest) const;
};

using SpanEventSlice = internal::PtrSlice<proto::trace::v1::Span_Event, SpanEvent>;

// One link of a span to another span, by that span's identifiers.
class SpanLink : public internal::HandleBase<SpanLink, proto::trace::v1::Span_Link>,
                 public internal::TraceIdentifiers<SpanLink>,
                 public internal::CountedAttributes<SpanLink> {
 public:
  using HandleBase::HandleBase;

  const pdata::TraceState& TraceState() const { return Ref().TraceState; }
  void SetTraceState(std::string_view v) const { Ref().TraceState.assign(v); }

  // dest takes the whole link; this record becomes the zero link.
  void MoveTo(SpanLink dest) const { internal::MoveRecord(Ref(), dest.Ref()); }
  // Trace identifier, span identifier, trace state, attributes,
  // dropped-attributes count.
  void CopyTo(SpanLink dest) const;
};

using SpanLinkSlice = internal::PtrSlice<proto::trace::v1::Span_Link, SpanLink>;

// The status embedded in a span record; valid as long as that record.
class SpanStatus : public internal::HandleBase<SpanStatus, proto::trace::v1::Status> {
 public:
  using HandleBase::HandleBase;

  StatusCode Code() const { return static_cast<StatusCode>(Ref().Code); }
  void SetCode(StatusCode v) const {
    Ref().Code = static_cast<proto::trace::v1::Status_StatusCode>(v);
  }
  const std::string& Message() const { return Ref().Message; }
  void SetMessage(std::string_view v) const { Ref().Message.assign(v); }

  // dest takes the code and message; this status is left with code 0 and an
  // empty message.
  void MoveTo(SpanStatus dest) const { internal::MoveRecord(Ref(), dest.Ref()); }
  // The code, then the message.
  void CopyTo(SpanStatus dest) const;
};

class Span : public internal::HandleBase<Span, proto::trace::v1::Span>,
             public internal::TraceIdentifiers<Span>,
             public internal::CountedAttributes<Span> {
 public:
  using HandleBase::HandleBase;

  const pdata::TraceState& TraceState() const { return Ref().TraceState; }
  void SetTraceState(std::string_view v) const { Ref().TraceState.assign(v); }
  pdata::SpanID ParentSpanID() const { return pdata::SpanID{Ref().ParentSpanId}; }
  void SetParentSpanID(pdata::SpanID v) const { Ref().ParentSpanId = v.orig; }
  const std::string& Name() const { return Ref().Name; }
  void SetName(std::string_view v) const { Ref().Name.assign(v); }
  SpanKind Kind() const { return static_cast<SpanKind>(Ref().Kind); }
  void SetKind(SpanKind v) const { Ref().Kind = static_cast<proto::trace::v1::Span_SpanKind>(v); }
  pdata::Timestamp StartTimestamp() const { return pdata::Timestamp(Ref().StartTimeUnixNano); }
  void SetStartTimestamp(pdata::Timestamp v) const {
    Ref().StartTimeUnixNano = static_cast<uint64_t>(v);
  }
  pdata::Timestamp EndTimestamp() const { return pdata::Timestamp(Ref().EndTimeUnixNano); }
  void SetEndTimestamp(pdata::Timestamp v) const {
    Ref().EndTimeUnixNano = static_cast<uint64_t>(v);
  }

  // The span's own lists and status; changes through them change the span.
  SpanEventSlice Events() const { return SpanEventSlice(&Ref().Events); }
  uint32_t DroppedEventsCount() const { return Ref().DroppedEventsCount; }
  void SetDroppedEventsCount(uint32_t v) const { Ref().DroppedEventsCount = v; }
  SpanLinkSlice Links() const { return SpanLinkSlice(&Ref().Links); }
  uint32_t DroppedLinksCount() const { return Ref().DroppedLinksCount; }
  void SetDroppedLinksCount(uint32_t v) const { Ref().DroppedLinksCount = v; }
  SpanStatus Status() const { return SpanStatus(&Ref().Status); }

  // dest takes the whole span, its event and link records and its status
  // included; this record becomes the zero span.
  void MoveTo(Span dest) const { internal::MoveRecord(Ref(), dest.Ref()); }
  // Trace identifier, span identifier, trace state, parent identifier, name,
  // kind, start, end, attributes, dropped-attributes count, events (list
  // copy), dropped-events count, links (list copy), dropped-links count,
  // status.
  void CopyTo(Span dest) const;
};

using SpanSlice = internal::PtrSlice<proto::trace::v1::Span, Span>;

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_SPAN_H_
