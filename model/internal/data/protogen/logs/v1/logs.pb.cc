/*
 * Builds the constant descriptions of the log records and their enumerations, and ties the
 * records' declared operations to them. Each description points back to the schema file through a
 * function, and the file's description lists them all, so reflection can go either way. The codec
 * helpers and the descriptor are tied to the same file description. Registration hands it to a
 * registry after the schemas it imports.
 */
#include "model/internal/data/protogen/logs/v1/logs.pb.h"

#include "platform/protort/descriptor.h"
#include "platform/protort/options.h"

namespace ambrel::proto::logs::v1 {

namespace {

using protort::RecordInfo;

// Declared ahead of its definition because the descriptions form a cycle: kFile lists the records,
// and they refer to kFile. The address of FileRef is already a constant, so they can be constexpr
// before kFile has a value.
extern const protort::FileInfo kFile;
const protort::FileInfo& FileRef() { return kFile; }

constexpr protort::EnumInfo kSeverityNumber{.full_name = "ambrel.proto.logs.v1.SeverityNumber",
                                            .schema_name = "ambrel.proto.logs.v1.SeverityNumber",
                                            .values = kSeverityNumberValues,
                                            .file = &FileRef};
constexpr protort::EnumInfo kLogRecordFlags{.full_name = "ambrel.proto.logs.v1.LogRecordFlags",
                                            .schema_name = "ambrel.proto.logs.v1.LogRecordFlags",
                                            .values = kLogRecordFlagsValues,
                                            .file = &FileRef};

constexpr RecordInfo kLogsData = protort::MakeRecordInfo<LogsData>(
    {.full_name = "ambrel.proto.logs.v1.LogsData", .type_name = "LogsData", .file = &FileRef});
constexpr RecordInfo kResourceLogs =
    protort::MakeRecordInfo<ResourceLogs>({.full_name = "ambrel.proto.logs.v1.ResourceLogs",
                                           .type_name = "ResourceLogs",
                                           .file = &FileRef});
constexpr RecordInfo kInstrumentationLibraryLogs =
    protort::MakeRecordInfo<InstrumentationLibraryLogs>(
        {.full_name = "ambrel.proto.logs.v1.InstrumentationLibraryLogs",
         .type_name = "InstrumentationLibraryLogs",
         .file = &FileRef});
constexpr RecordInfo kLogRecord = protort::MakeRecordInfo<LogRecord>(
    {.full_name = "ambrel.proto.logs.v1.LogRecord", .type_name = "LogRecord", .file = &FileRef});

constexpr std::string_view kImports[] = {protort::options::kPath,
                                         "ambrel/proto/common/v1/common.proto",
                                         "ambrel/proto/resource/v1/resource.proto"};
constexpr const RecordInfo* kRecords[] = {&kLogsData, &kResourceLogs, &kInstrumentationLibraryLogs,
                                          &kLogRecord};
// LogRecordFlags is listed as part of the schema, although only SeverityNumber gets the accessor
// functions below.
constexpr const protort::EnumInfo* kEnums[] = {&kSeverityNumber, &kLogRecordFlags};

// The last two initializers name kFile as a template argument, which needs only its identity and
// not its finished value.
constexpr protort::FileInfo kFile{.path = "ambrel/proto/logs/v1/logs.proto",
                                  .package = "ambrel.proto.logs.v1",
                                  .imports = kImports,
                                  .records = kRecords,
                                  .enums = kEnums,
                                  .cpp_namespace = "ambrel::proto::logs::v1",
                                  .compressed_descriptor = &protort::CompressedDescriptor<kFile>,
                                  .codec_errors = &protort::CodecErrorsOf<kFile>};

}  // namespace

// The argument's value is ignored; its type alone picks the overload.
const protort::EnumInfo& ProtoEnumInfo(SeverityNumber) { return kSeverityNumber; }

// For example, 17 gives "SEVERITY_NUMBER_ERROR", while 99 is not in the table and gives "99".
std::string String(SeverityNumber v) { return protort::EnumString(kSeverityNumber, v); }

protort::DescriptorRef EnumDescriptor(SeverityNumber) {
  return protort::DescriptorOf(kSeverityNumber);
}

// Each line pairs a record type with its own description from above.
PROTORT_RECORD_IMPL(LogsData, kLogsData)
PROTORT_RECORD_IMPL(ResourceLogs, kResourceLogs)
PROTORT_RECORD_IMPL(InstrumentationLibraryLogs, kInstrumentationLibraryLogs)
PROTORT_RECORD_IMPL(LogRecord, kLogRecord)

PROTORT_PACKAGE_CODEC_DEFINITIONS(Logs, kFile);

const protort::FileInfo& File() { return kFile; }

// The first three calls follow kImports entry by entry, so an import added there needs its call
// here, ahead of this file's own contents.
void RegisterSchema(protort::Registry& registry) {
  protort::options::RegisterSchema(registry);
  common::v1::RegisterSchema(registry);
  resource::v1::RegisterSchema(registry);
  protort::RegisterFileContents(registry, kFile);
}

}  // namespace ambrel::proto::logs::v1
