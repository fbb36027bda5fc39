// The records of the schema package "ambrel.proto.logs.v1"
// ("ambrel/proto/logs/v1/logs.proto"): a batch of log records as a tree of
// records, from LogsData down to the log record.
//
// Records follow the record contract of platform/protort/record.h; their
// fields stand in the order of their numbers.
#ifndef AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_LOGS_V1_LOGS_PB_H_
#define AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_LOGS_V1_LOGS_PB_H_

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

namespace ambrel::proto::logs::v1 {

// The severity of a log record: four steps per level, from TRACE up to
// FATAL. May hold values outside the table.
enum SeverityNumber : int32_t {
  SeverityNumber_SEVERITY_NUMBER_UNSPECIFIED = 0,
  SeverityNumber_SEVERITY_NUMBER_TRACE = 1,
  SeverityNumber_SEVERITY_NUMBER_TRACE2 = 2,
  SeverityNumber_SEVERITY_NUMBER_TRACE3 = 3,
  SeverityNumber_SEVERITY_NUMBER_TRACE4 = 4,
  SeverityNumber_SEVERITY_NUMBER_DEBUG = 5,
  SeverityNumber_SEVERITY_NUMBER_DEBUG2 = 6,
  SeverityNumber_SEVERITY_NUMBER_DEBUG3 = 7,
  SeverityNumber_SEVERITY_NUMBER_DEBUG4 = 8,
  SeverityNumber_SEVERITY_NUMBER_INFO = 9,
  SeverityNumber_SEVERITY_NUMBER_INFO2 = 10,
  SeverityNumber_SEVERITY_NUMBER_INFO3 = 11,
  SeverityNumber_SEVERITY_NUMBER_INFO4 = 12,
  SeverityNumber_SEVERITY_NUMBER_WARN = 13,
  SeverityNumber_SEVERITY_NUMBER_WARN2 = 14,
  SeverityNumber_SEVERITY_NUMBER_WARN3 = 15,
  SeverityNumber_SEVERITY_NUMBER_WARN4 = 16,
  SeverityNumber_SEVERITY_NUMBER_ERROR = 17,
  SeverityNumber_SEVERITY_NUMBER_ERROR2 = 18,
  SeverityNumber_SEVERITY_NUMBER_ERROR3 = 19,
  SeverityNumber_SEVERITY_NUMBER_ERROR4 = 20,
  SeverityNumber_SEVERITY_NUMBER_FATAL = 21,
  SeverityNumber_SEVERITY_NUMBER_FATAL2 = 22,
  SeverityNumber_SEVERITY_NUMBER_FATAL3 = 23,
  SeverityNumber_SEVERITY_NUMBER_FATAL4 = 24,
};

inline constexpr protort::EnumValueInfo kSeverityNumberValues[] = {
    {0, "SEVERITY_NUMBER_UNSPECIFIED"}, {1, "SEVERITY_NUMBER_TRACE"},
    {2, "SEVERITY_NUMBER_TRACE2"},      {3, "SEVERITY_NUMBER_TRACE3"},
    {4, "SEVERITY_NUMBER_TRACE4"},      {5, "SEVERITY_NUMBER_DEBUG"},
    {6, "SEVERITY_NUMBER_DEBUG2"},      {7, "SEVERITY_NUMBER_DEBUG3"},
    {8, "SEVERITY_NUMBER_DEBUG4"},      {9, "SEVERITY_NUMBER_INFO"},
    {10, "SEVERITY_NUMBER_INFO2"},      {11, "SEVERITY_NUMBER_INFO3"},
    {12, "SEVERITY_NUMBER_INFO4"},      {13, "SEVERITY_NUMBER_WARN"},
    {14, "SEVERITY_NUMBER_WARN2"},      {15, "SEVERITY_NUMBER_WARN3"},
    {16, "SEVERITY_NUMBER_WARN4"},      {17, "SEVERITY_NUMBER_ERROR"},
    {18, "SEVERITY_NUMBER_ERROR2"},     {19, "SEVERITY_NUMBER_ERROR3"},
    {20, "SEVERITY_NUMBER_ERROR4"},     {21, "SEVERITY_NUMBER_FATAL"},
    {22, "SEVERITY_NUMBER_FATAL2"},     {23, "SEVERITY_NUMBER_FATAL3"},
    {24, "SEVERITY_NUMBER_FATAL4"},
};
inline constexpr protort::EnumNameMap SeverityNumber_name{kSeverityNumberValues};
inline constexpr protort::EnumValueMap SeverityNumber_value{kSeverityNumberValues};

// The names of the flags' parts: the low eight bits hold the trace flags. No
// field has this type: a record's Flags are plain uint32, and nothing applies
// the mask.
enum LogRecordFlags : int32_t {
  LogRecordFlags_LOG_RECORD_FLAG_UNSPECIFIED = 0,
  LogRecordFlags_LOG_RECORD_FLAG_TRACE_FLAGS_MASK = 255,
};

inline constexpr protort::EnumValueInfo kLogRecordFlagsValues[] = {
    {0, "LOG_RECORD_FLAG_UNSPECIFIED"},
    {255, "LOG_RECORD_FLAG_TRACE_FLAGS_MASK"},
};
inline constexpr protort::EnumNameMap LogRecordFlags_name{kLogRecordFlagsValues};
inline constexpr protort::EnumValueMap LogRecordFlags_value{kLogRecordFlagsValues};

const protort::EnumInfo& ProtoEnumInfo(SeverityNumber);

// The value's name, or its signed decimal text when the table lacks it.
std::string String(SeverityNumber v);

// The schema file's compressed descriptor and the enumeration's index path.
protort::DescriptorRef EnumDescriptor(SeverityNumber);

struct ResourceLogs;
struct InstrumentationLibraryLogs;
struct LogRecord;

// The batch record.
struct LogsData {
  PROTORT_RECORD(LogsData);

  std::vector<std::unique_ptr<v1::ResourceLogs>> ResourceLogs;

  const std::vector<std::unique_ptr<v1::ResourceLogs>>& GetResourceLogs() const {
    return ResourceLogs;
  }
};

// One producing resource with its library groups.
struct ResourceLogs {
  PROTORT_RECORD(ResourceLogs);

  resource::v1::Resource Resource;  // embedded
  std::vector<std::unique_ptr<v1::InstrumentationLibraryLogs>> InstrumentationLibraryLogs;
  std::string SchemaUrl;

  const resource::v1::Resource& GetResource() const { return Resource; }
  const std::vector<std::unique_ptr<v1::InstrumentationLibraryLogs>>&
  GetInstrumentationLibraryLogs() const {
    return InstrumentationLibraryLogs;
  }
  const std::string& GetSchemaUrl() const { return SchemaUrl; }
};

// The log records of one instrumentation library.
struct InstrumentationLibraryLogs {
  PROTORT_RECORD(InstrumentationLibraryLogs);

  common::v1::InstrumentationLibrary InstrumentationLibrary;  // embedded
  std::vector<std::unique_ptr<LogRecord>> LogRecords;
  std::string SchemaUrl;

  const common::v1::InstrumentationLibrary& GetInstrumentationLibrary() const {
    return InstrumentationLibrary;
  }
  const std::vector<std::unique_ptr<LogRecord>>& GetLogRecords() const { return LogRecords; }
  const std::string& GetSchemaUrl() const { return SchemaUrl; }
};

// One log entry with its severity, body and the trace context it was
// written in.
struct LogRecord {
  PROTORT_RECORD(LogRecord);

  uint64_t TimeUnixNano = 0;
  v1::SeverityNumber SeverityNumber = SeverityNumber_SEVERITY_NUMBER_UNSPECIFIED;
  std::string SeverityText;
  std::string Name;
  common::v1::AnyValue Body;  // embedded
  std::vector<common::v1::KeyValue> Attributes;
  uint32_t DroppedAttributesCount = 0;
  uint32_t Flags = 0;
  data::TraceID TraceId;  // no getter
  data::SpanID SpanId;    // no getter

  uint64_t GetTimeUnixNano() const { return TimeUnixNano; }
  v1::SeverityNumber GetSeverityNumber() const { return SeverityNumber; }
  const std::string& GetSeverityText() const { return SeverityText; }
  const std::string& GetName() const { return Name; }
  const common::v1::AnyValue& GetBody() const { return Body; }
  const std::vector<common::v1::KeyValue>& GetAttributes() const { return Attributes; }
  uint32_t GetDroppedAttributesCount() const { return DroppedAttributesCount; }
  uint32_t GetFlags() const { return Flags; }
};

constexpr auto LogsData::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      PointerList(&LogsData::ResourceLogs, 1, "resource_logs", "resourceLogs"),
  };
}

constexpr auto ResourceLogs::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Embedded(&ResourceLogs::Resource, 1, "resource", "resource"),
      PointerList(&ResourceLogs::InstrumentationLibraryLogs, 2, "instrumentation_library_logs",
                  "instrumentationLibraryLogs"),
      Scalar<kString>(&ResourceLogs::SchemaUrl, 3, "schema_url", "schemaUrl"),
  };
}

constexpr auto InstrumentationLibraryLogs::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Embedded(&InstrumentationLibraryLogs::InstrumentationLibrary, 1, "instrumentation_library",
               "instrumentationLibrary"),
      PointerList(&InstrumentationLibraryLogs::LogRecords, 2, "log_records", "logRecords"),
      Scalar<kString>(&InstrumentationLibraryLogs::SchemaUrl, 3, "schema_url", "schemaUrl"),
  };
}

constexpr auto LogRecord::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Scalar<kFixed64>(&LogRecord::TimeUnixNano, 1, "time_unix_nano", "timeUnixNano"),
      Enum(&LogRecord::SeverityNumber, 2, "severity_number", "severityNumber"),
      Scalar<kString>(&LogRecord::SeverityText, 3, "severity_text", "severityText"),
      Scalar<kString>(&LogRecord::Name, 4, "name", "name"),
      Embedded(&LogRecord::Body, 5, "body", "body"),
      ValueList(&LogRecord::Attributes, 6, "attributes", "attributes"),
      Scalar<kUint32>(&LogRecord::DroppedAttributesCount, 7, "dropped_attributes_count",
                      "droppedAttributesCount"),
      Scalar<kFixed32>(&LogRecord::Flags, 8, "flags", "flags"),
      Identifier(&LogRecord::TraceId, 9, "trace_id", "traceId"),
      Identifier(&LogRecord::SpanId, 10, "span_id", "spanId"),
  };
}

// The binary reader's error values and byte-level codec operations of this
// package, named for it.
PROTORT_PACKAGE_CODEC_DECLARATIONS(Logs);

// The schema file, and its registration (idempotent; registers its imports first).
const protort::FileInfo& File();
void RegisterSchema(protort::Registry& registry);

}  // namespace ambrel::proto::logs::v1

#endif  // AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_LOGS_V1_LOGS_PB_H_
