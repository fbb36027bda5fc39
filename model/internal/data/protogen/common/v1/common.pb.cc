/*
 * Builds the constant description of the common v1 schema and gives it out through File() and
 * RegisterSchema(). Each record's info leads to the file through FileRef, and the file lists the
 * infos in kRecords, so each can be reached from the other. The macros below the tables pair every
 * record class with its info.
 */
#include "model/internal/data/protogen/common/v1/common.pb.h"

#include "platform/protort/descriptor.h"
#include "platform/protort/options.h"

namespace ambrel::proto::common::v1 {

namespace {

using protort::RecordInfo;

// Declared ahead of its definition because the infos and the file refer to each other: the infos
// need FileRef, and kFile needs the finished kRecords.
extern const protort::FileInfo kFile;
const protort::FileInfo& FileRef() { return kFile; }

constexpr protort::RecordInfo kAnyValue = protort::MakeRecordInfo<AnyValue>(
    {.full_name = "ambrel.proto.common.v1.AnyValue", .type_name = "AnyValue", .file = &FileRef});
constexpr protort::RecordInfo kArrayValue =
    protort::MakeRecordInfo<ArrayValue>({.full_name = "ambrel.proto.common.v1.ArrayValue",
                                         .type_name = "ArrayValue",
                                         .file = &FileRef});
constexpr protort::RecordInfo kKeyValueList =
    protort::MakeRecordInfo<KeyValueList>({.full_name = "ambrel.proto.common.v1.KeyValueList",
                                           .type_name = "KeyValueList",
                                           .file = &FileRef});
constexpr protort::RecordInfo kKeyValue = protort::MakeRecordInfo<KeyValue>(
    {.full_name = "ambrel.proto.common.v1.KeyValue", .type_name = "KeyValue", .file = &FileRef});
// The only info here that sets the deprecated mark; the record is still listed in kRecords and
// implemented like the others.
constexpr protort::RecordInfo kStringKeyValue =
    protort::MakeRecordInfo<StringKeyValue>({.full_name = "ambrel.proto.common.v1.StringKeyValue",
                                             .type_name = "StringKeyValue",
                                             .file = &FileRef,
                                             .deprecated = true});
constexpr protort::RecordInfo kInstrumentationLibrary =
    protort::MakeRecordInfo<InstrumentationLibrary>(
        {.full_name = "ambrel.proto.common.v1.InstrumentationLibrary",
         .type_name = "InstrumentationLibrary",
         .file = &FileRef});

constexpr std::string_view kImports[] = {protort::options::kPath};
// Holds pointers to the infos above, one for each; a record left out could not be found from
// kFile.
constexpr const RecordInfo* kRecords[] = {&kAnyValue, &kArrayValue,     &kKeyValueList,
                                          &kKeyValue, &kStringKeyValue, &kInstrumentationLibrary};

// kFile can be a template argument in its own initializer because only addresses are taken there,
// so its value is not read before it is complete.
constexpr protort::FileInfo kFile{.path = "ambrel/proto/common/v1/common.proto",
                                  .package = "ambrel.proto.common.v1",
                                  .imports = kImports,
                                  .records = kRecords,
                                  .cpp_namespace = "ambrel::proto::common::v1",
                                  .compressed_descriptor = &protort::CompressedDescriptor<kFile>,
                                  .codec_errors = &protort::CodecErrorsOf<kFile>};

}  // namespace

PROTORT_RECORD_IMPL(AnyValue, kAnyValue)
PROTORT_RECORD_IMPL(ArrayValue, kArrayValue)
PROTORT_RECORD_IMPL(KeyValueList, kKeyValueList)
PROTORT_RECORD_IMPL(KeyValue, kKeyValue)
PROTORT_RECORD_IMPL(StringKeyValue, kStringKeyValue)
PROTORT_RECORD_IMPL(InstrumentationLibrary, kInstrumentationLibrary)

PROTORT_PACKAGE_CODEC_DEFINITIONS(Common, kFile);

const protort::FileInfo& File() { return kFile; }

void RegisterSchema(protort::Registry& registry) {
  // The options schema is the one import named in kImports, so it is registered before the file
  // that depends on it.
  protort::options::RegisterSchema(registry);
  protort::RegisterFileContents(registry, kFile);
}

}  // namespace ambrel::proto::common::v1
