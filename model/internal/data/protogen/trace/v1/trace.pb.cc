/*
 * Builds constant tables for the trace schema and ties them to the C++ records and enumerations.
 * The tables form a cycle: the file lists its top-level records, a record points to its nested
 * ones, and each record or enumeration leads back to the file through FileRef. They are therefore
 * laid out from the inside out, with the file last. The functions after them pick a table by C++
 * type, and RegisterSchema hands the file to a registry once its imports are in.
 */
#include "model/internal/data/protogen/trace/v1/trace.pb.h"

#include "platform/protort/descriptor.h"
#include "platform/protort/options.h"

namespace ambrel::proto::trace::v1 {

namespace {

using protort::EnumInfo;
using protort::RecordInfo;

// Declared ahead of its definition because the tables below need FileRef and kFile needs those
// tables. They store the function's address, so they stay constant expressions while kFile is
// still undefined.
extern const protort::FileInfo kFile;
const protort::FileInfo& FileRef() { return kFile; }

constexpr EnumInfo kSpanKind{.full_name = "ambrel.proto.trace.v1.Span_SpanKind",
                             .schema_name = "ambrel.proto.trace.v1.Span.SpanKind",
                             .values = kSpanSpanKindValues,
                             .file = &FileRef};
constexpr EnumInfo kStatusCode{.full_name = "ambrel.proto.trace.v1.Status_StatusCode",
                               .schema_name = "ambrel.proto.trace.v1.Status.StatusCode",
                               .values = kStatusStatusCodeValues,
                               .file = &FileRef};

constexpr RecordInfo kTracesData = protort::MakeRecordInfo<TracesData>(
    {.full_name = "ambrel.proto.trace.v1.TracesData", .type_name = "TracesData", .file = &FileRef});
constexpr RecordInfo kResourceSpans =
    protort::MakeRecordInfo<ResourceSpans>({.full_name = "ambrel.proto.trace.v1.ResourceSpans",
                                            .type_name = "ResourceSpans",
                                            .file = &FileRef});
constexpr RecordInfo kInstrumentationLibrarySpans =
    protort::MakeRecordInfo<InstrumentationLibrarySpans>(
        {.full_name = "ambrel.proto.trace.v1.InstrumentationLibrarySpans",
         .type_name = "InstrumentationLibrarySpans",
         .file = &FileRef});

constexpr RecordInfo kEvent = protort::MakeRecordInfo<Span_Event>(
    {.full_name = "ambrel.proto.trace.v1.Span.Event", .type_name = "Span_Event", .file = &FileRef});
constexpr RecordInfo kLink = protort::MakeRecordInfo<Span_Link>(
    {.full_name = "ambrel.proto.trace.v1.Span.Link", .type_name = "Span_Link", .file = &FileRef});
// These stand in descriptor order: Span is record 3 of the file, so Event has the path {3, 0} and
// Link {3, 1}.
constexpr const RecordInfo* kSpanNested[] = {&kEvent, &kLink};
constexpr const EnumInfo* kSpanEnums[] = {&kSpanKind};
constexpr RecordInfo kSpan =
    protort::MakeRecordInfo<Span>({.full_name = "ambrel.proto.trace.v1.Span",
                                   .type_name = "Span",
                                   .file = &FileRef,
                                   .nested = kSpanNested,
                                   .nested_enums = kSpanEnums});

constexpr const EnumInfo* kStatusEnums[] = {&kStatusCode};
// Both bounds are 1, so just that number is reserved; the fields of Status start at 2.
constexpr protort::ReservedRange kStatusReserved[] = {{1, 1}};
constexpr RecordInfo kStatus =
    protort::MakeRecordInfo<Status>({.full_name = "ambrel.proto.trace.v1.Status",
                                     .type_name = "Status",
                                     .file = &FileRef,
                                     .nested_enums = kStatusEnums,
                                     .reserved = kStatusReserved});

// RegisterSchema must register these same files, so a new import needs a call there too.
constexpr std::string_view kImports[] = {protort::options::kPath,
                                         "ambrel/proto/common/v1/common.proto",
                                         "ambrel/proto/resource/v1/resource.proto"};
// Top-level records in descriptor order, from TracesData at 0 to Status at 4. Event and Link are
// left out, being reached through kSpan.
constexpr const RecordInfo* kRecords[] = {&kTracesData, &kResourceSpans,
                                          &kInstrumentationLibrarySpans, &kSpan, &kStatus};

// Both callbacks are templates over kFile itself, which works because they refer to the object and
// do not need its value yet.
constexpr protort::FileInfo kFile{.path = "ambrel/proto/trace/v1/trace.proto",
                                  .package = "ambrel.proto.trace.v1",
                                  .imports = kImports,
                                  .records = kRecords,
                                  .cpp_namespace = "ambrel::proto::trace::v1",
                                  .compressed_descriptor = &protort::CompressedDescriptor<kFile>,
                                  .codec_errors = &protort::CodecErrorsOf<kFile>};

}  // namespace

// The argument's type alone picks the table; its value is ignored, so numbers outside the table
// work too.
const EnumInfo& ProtoEnumInfo(Span_SpanKind) { return kSpanKind; }
const EnumInfo& ProtoEnumInfo(Status_StatusCode) { return kStatusCode; }

std::string String(Span_SpanKind v) { return protort::EnumString(kSpanKind, v); }
std::string String(Status_StatusCode v) { return protort::EnumString(kStatusCode, v); }

// The path is the record's index, then the enumeration's index within it: {3, 0} for SpanKind, {4,
// 0} for StatusCode.
protort::DescriptorRef EnumDescriptor(Span_SpanKind) { return protort::DescriptorOf(kSpanKind); }
protort::DescriptorRef EnumDescriptor(Status_StatusCode) {
  return protort::DescriptorOf(kStatusCode);
}

PROTORT_RECORD_IMPL(TracesData, kTracesData)
PROTORT_RECORD_IMPL(ResourceSpans, kResourceSpans)
PROTORT_RECORD_IMPL(InstrumentationLibrarySpans, kInstrumentationLibrarySpans)
PROTORT_RECORD_IMPL(Span, kSpan)
PROTORT_RECORD_IMPL(Span_Event, kEvent)
PROTORT_RECORD_IMPL(Span_Link, kLink)
PROTORT_RECORD_IMPL(Status, kStatus)

PROTORT_PACKAGE_CODEC_DEFINITIONS(Trace, kFile);

const protort::FileInfo& File() { return kFile; }

void RegisterSchema(protort::Registry& registry) {
  protort::options::RegisterSchema(registry);
  common::v1::RegisterSchema(registry);
  resource::v1::RegisterSchema(registry);
  protort::RegisterFileContents(registry, kFile);
}

}  // namespace ambrel::proto::trace::v1
