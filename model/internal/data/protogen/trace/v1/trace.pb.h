// The records of the schema package "ambrel.proto.trace.v1"
// ("ambrel/proto/trace/v1/trace.proto"): a batch of traces as a tree of
// records, from TracesData down to the span with its events, links and
// status.
//
// Records follow the record contract of platform/protort/record.h; their
// fields stand in the order of their numbers. A record or enumeration nested
// in a record is named after both (Span_Event, Span_SpanKind); records are
// registered under their dotted schema names ("ambrel.proto.trace.v1.Span.Event"),
// enumerations under the joined ones ("ambrel.proto.trace.v1.Span_SpanKind").
#ifndef AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_TRACE_V1_TRACE_PB_H_
#define AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_TRACE_V1_TRACE_PB_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/internal/data/protogen/resource/v1/resource.pb.h"
#include "model/internal/data/spanid.h"
#include "model/internal/data/traceid.h"
#include "platform/errors/error.h"
#include "platform/protort/package.h"
#include "platform/protort/record.h"
#include "platform/protort/registry.h"
#include "platform/protort/schema.h"
#include "platform/protort/wire.h"

namespace ambrel::proto::trace::v1 {

// The enumeration `SpanKind` nested in Span: the span's role. May hold
// values outside the table.
enum Span_SpanKind : int32_t {
  Span_SPAN_KIND_UNSPECIFIED = 0,
  Span_SPAN_KIND_INTERNAL = 1,
  Span_SPAN_KIND_SERVER = 2,
  Span_SPAN_KIND_CLIENT = 3,
  Span_SPAN_KIND_PRODUCER = 4,
  Span_SPAN_KIND_CONSUMER = 5,
};

inline constexpr protort::EnumValueInfo kSpanSpanKindValues[] = {
    {0, "SPAN_KIND_UNSPECIFIED"}, {1, "SPAN_KIND_INTERNAL"}, {2, "SPAN_KIND_SERVER"},
    {3, "SPAN_KIND_CLIENT"},      {4, "SPAN_KIND_PRODUCER"}, {5, "SPAN_KIND_CONSUMER"},
};
inline constexpr protort::EnumNameMap Span_SpanKind_name{kSpanSpanKindValues};
inline constexpr protort::EnumValueMap Span_SpanKind_value{kSpanSpanKindValues};

// The enumeration `StatusCode` nested in Status. These are the schema's
// numbers (ok 1, error 2), not those of the instrumentation API's codes.
// May hold values outside the table.
enum Status_StatusCode : int32_t {
  Status_STATUS_CODE_UNSET = 0,
  Status_STATUS_CODE_OK = 1,
  Status_STATUS_CODE_ERROR = 2,
};

inline constexpr protort::EnumValueInfo kStatusStatusCodeValues[] = {
    {0, "STATUS_CODE_UNSET"},
    {1, "STATUS_CODE_OK"},
    {2, "STATUS_CODE_ERROR"},
};
inline constexpr protort::EnumNameMap Status_StatusCode_name{kStatusStatusCodeValues};
inline constexpr protort::EnumValueMap Status_StatusCode_value{kStatusStatusCodeValues};

const protort::EnumInfo& ProtoEnumInfo(Span_SpanKind);
const protort::EnumInfo& ProtoEnumInfo(Status_StatusCode);

// The value's name, or its signed decimal text when the table lacks it.
std::string String(Span_SpanKind v);
std::string String(Status_StatusCode v);

// The schema file's compressed descriptor and the enumeration's index path.
protort::DescriptorRef EnumDescriptor(Span_SpanKind);
protort::DescriptorRef EnumDescriptor(Status_StatusCode);

struct ResourceSpans;
struct InstrumentationLibrarySpans;
struct Span;

// The batch record.
struct TracesData {
  PROTORT_RECORD(TracesData);

  std::vector<std::unique_ptr<v1::ResourceSpans>> ResourceSpans;

  const std::vector<std::unique_ptr<v1::ResourceSpans>>& GetResourceSpans() const {
    return ResourceSpans;
  }
};

// One producing resource with its library groups.
struct ResourceSpans {
  PROTORT_RECORD(ResourceSpans);

  resource::v1::Resource Resource;  // embedded
  std::vector<std::unique_ptr<v1::InstrumentationLibrarySpans>> InstrumentationLibrarySpans;
  std::string SchemaUrl;

  const resource::v1::Resource& GetResource() const { return Resource; }
  const std::vector<std::unique_ptr<v1::InstrumentationLibrarySpans>>&
  GetInstrumentationLibrarySpans() const {
    return InstrumentationLibrarySpans;
  }
  const std::string& GetSchemaUrl() const { return SchemaUrl; }
};

// The spans of one instrumentation library.
struct InstrumentationLibrarySpans {
  PROTORT_RECORD(InstrumentationLibrarySpans);

  common::v1::InstrumentationLibrary InstrumentationLibrary;  // embedded
  std::vector<std::unique_ptr<Span>> Spans;
  std::string SchemaUrl;

  const common::v1::InstrumentationLibrary& GetInstrumentationLibrary() const {
    return InstrumentationLibrary;
  }
  const std::vector<std::unique_ptr<Span>>& GetSpans() const { return Spans; }
  const std::string& GetSchemaUrl() const { return SchemaUrl; }
};

// The record `Event` nested in Span: something that happened at one time
// during the span.
struct Span_Event {
  PROTORT_RECORD(Span_Event);

  uint64_t TimeUnixNano = 0;
  std::string Name;
  std::vector<common::v1::KeyValue> Attributes;
  uint32_t DroppedAttributesCount = 0;

  uint64_t GetTimeUnixNano() const { return TimeUnixNano; }
  const std::string& GetName() const { return Name; }
  const std::vector<common::v1::KeyValue>& GetAttributes() const { return Attributes; }
  uint32_t GetDroppedAttributesCount() const { return DroppedAttributesCount; }
};

// The record `Link` nested in Span: a reference to another span.
struct Span_Link {
  PROTORT_RECORD(Span_Link);

  data::TraceID TraceId;  // no getter
  data::SpanID SpanId;    // no getter
  std::string TraceState;
  std::vector<common::v1::KeyValue> Attributes;
  uint32_t DroppedAttributesCount = 0;

  const std::string& GetTraceState() const { return TraceState; }
  const std::vector<common::v1::KeyValue>& GetAttributes() const { return Attributes; }
  uint32_t GetDroppedAttributesCount() const { return DroppedAttributesCount; }
};

// How a span ended. Field number 1 is reserved.
struct Status {
  PROTORT_RECORD(Status);

  std::string Message;
  Status_StatusCode Code = Status_STATUS_CODE_UNSET;

  const std::string& GetMessage() const { return Message; }
  Status_StatusCode GetCode() const { return Code; }
};

// One operation of a trace.
struct Span {
  PROTORT_RECORD(Span);

  data::TraceID TraceId;  // no getter
  data::SpanID SpanId;    // no getter
  std::string TraceState;
  data::SpanID ParentSpanId;  // no getter
  std::string Name;
  Span_SpanKind Kind = Span_SPAN_KIND_UNSPECIFIED;
  uint64_t StartTimeUnixNano = 0;
  uint64_t EndTimeUnixNano = 0;
  std::vector<common::v1::KeyValue> Attributes;
  uint32_t DroppedAttributesCount = 0;
  std::vector<std::unique_ptr<Span_Event>> Events;
  uint32_t DroppedEventsCount = 0;
  std::vector<std::unique_ptr<Span_Link>> Links;
  uint32_t DroppedLinksCount = 0;
  v1::Status Status;  // embedded

  const std::string& GetTraceState() const { return TraceState; }
  const std::string& GetName() const { return Name; }
  Span_SpanKind GetKind() const { return Kind; }
  uint64_t GetStartTimeUnixNano() const { return StartTimeUnixNano; }
  uint64_t GetEndTimeUnixNano() const { return EndTimeUnixNano; }
  const std::vector<common::v1::KeyValue>& GetAttributes() const { return Attributes; }
  uint32_t GetDroppedAttributesCount() const { return DroppedAttributesCount; }
  const std::vector<std::unique_ptr<Span_Event>>& GetEvents() const { return Events; }
  uint32_t GetDroppedEventsCount() const { return DroppedEventsCount; }
  const std::vector<std::unique_ptr<Span_Link>>& GetLinks() const { return Links; }
  uint32_t GetDroppedLinksCount() const { return DroppedLinksCount; }
  const v1::Status& GetStatus() const { return Status; }
};

constexpr auto TracesData::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      PointerList(&TracesData::ResourceSpans, 1, "resource_spans", "resourceSpans"),
  };
}

constexpr auto ResourceSpans::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Embedded(&ResourceSpans::Resource, 1, "resource", "resource"),
      PointerList(&ResourceSpans::InstrumentationLibrarySpans, 2, "instrumentation_library_spans",
                  "instrumentationLibrarySpans"),
      Scalar<kString>(&ResourceSpans::SchemaUrl, 3, "schema_url", "schemaUrl"),
  };
}

constexpr auto InstrumentationLibrarySpans::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Embedded(&InstrumentationLibrarySpans::InstrumentationLibrary, 1, "instrumentation_library",
               "instrumentationLibrary"),
      PointerList(&InstrumentationLibrarySpans::Spans, 2, "spans", "spans"),
      Scalar<kString>(&InstrumentationLibrarySpans::SchemaUrl, 3, "schema_url", "schemaUrl"),
  };
}

constexpr auto Span_Event::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Scalar<kFixed64>(&Span_Event::TimeUnixNano, 1, "time_unix_nano", "timeUnixNano"),
      Scalar<kString>(&Span_Event::Name, 2, "name", "name"),
      ValueList(&Span_Event::Attributes, 3, "attributes", "attributes"),
      Scalar<kUint32>(&Span_Event::DroppedAttributesCount, 4, "dropped_attributes_count",
                      "droppedAttributesCount"),
  };
}

constexpr auto Span_Link::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Identifier(&Span_Link::TraceId, 1, "trace_id", "traceId"),
      Identifier(&Span_Link::SpanId, 2, "span_id", "spanId"),
      Scalar<kString>(&Span_Link::TraceState, 3, "trace_state", "traceState"),
      ValueList(&Span_Link::Attributes, 4, "attributes", "attributes"),
      Scalar<kUint32>(&Span_Link::DroppedAttributesCount, 5, "dropped_attributes_count",
                      "droppedAttributesCount"),
  };
}

constexpr auto Status::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Scalar<kString>(&Status::Message, 2, "message", "message"),
      Enum(&Status::Code, 3, "code", "code"),
  };
}

constexpr auto Span::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Identifier(&Span::TraceId, 1, "trace_id", "traceId"),
      Identifier(&Span::SpanId, 2, "span_id", "spanId"),
      Scalar<kString>(&Span::TraceState, 3, "trace_state", "traceState"),
      Identifier(&Span::ParentSpanId, 4, "parent_span_id", "parentSpanId"),
      Scalar<kString>(&Span::Name, 5, "name", "name"),
      Enum(&Span::Kind, 6, "kind", "kind"),
      Scalar<kFixed64>(&Span::StartTimeUnixNano, 7, "start_time_unix_nano", "startTimeUnixNano"),
      Scalar<kFixed64>(&Span::EndTimeUnixNano, 8, "end_time_unix_nano", "endTimeUnixNano"),
      ValueList(&Span::Attributes, 9, "attributes", "attributes"),
      Scalar<kUint32>(&Span::DroppedAttributesCount, 10, "dropped_attributes_count",
                      "droppedAttributesCount"),
      PointerList(&Span::Events, 11, "events", "events"),
      Scalar<kUint32>(&Span::DroppedEventsCount, 12, "dropped_events_count", "droppedEventsCount"),
      PointerList(&Span::Links, 13, "links", "links"),
      Scalar<kUint32>(&Span::DroppedLinksCount, 14, "dropped_links_count", "droppedLinksCount"),
      Embedded(&Span::Status, 15, "status", "status"),
  };
}

// The binary reader's error values and byte-level codec operations of this
// package, named for it.
PROTORT_PACKAGE_CODEC_DECLARATIONS(Trace);

// The schema file, and its registration (idempotent; registers its imports first).
const protort::FileInfo& File();
void RegisterSchema(protort::Registry& registry);

}  // namespace ambrel::proto::trace::v1

#endif  // AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_TRACE_V1_TRACE_PB_H_
