#include "model/internal/data/protogen/common/v1/common.pb.h"

#include "platform/protort/descriptor.h"
#include "platform/protort/options.h"

namespace ambrel::proto::common::v1 {

namespace {

using protort::kFieldInfos;
using protort::kOneofInfos;
using protort::RecordInfo;

extern const protort::FileInfo kFile;
const protort::FileInfo& FileRef() { return kFile; }

constexpr RecordInfo kAnyValue{.full_name = "ambrel.proto.common.v1.AnyValue",
                               .type_name = "AnyValue",
                               .file = &FileRef,
                               .fields = kFieldInfos<AnyValue>,
                               .oneofs = kOneofInfos<AnyValue>};
constexpr RecordInfo kArrayValue{.full_name = "ambrel.proto.common.v1.ArrayValue",
                                 .type_name = "ArrayValue",
                                 .file = &FileRef,
                                 .fields = kFieldInfos<ArrayValue>};
constexpr RecordInfo kKeyValueList{.full_name = "ambrel.proto.common.v1.KeyValueList",
                                   .type_name = "KeyValueList",
                                   .file = &FileRef,
                                   .fields = kFieldInfos<KeyValueList>};
constexpr RecordInfo kKeyValue{.full_name = "ambrel.proto.common.v1.KeyValue",
                               .type_name = "KeyValue",
                               .file = &FileRef,
                               .fields = kFieldInfos<KeyValue>};
constexpr RecordInfo kStringKeyValue{.full_name = "ambrel.proto.common.v1.StringKeyValue",
                                     .type_name = "StringKeyValue",
                                     .file = &FileRef,
                                     .fields = kFieldInfos<StringKeyValue>,
                                     .deprecated = true};
constexpr RecordInfo kInstrumentationLibrary{
    .full_name = "ambrel.proto.common.v1.InstrumentationLibrary",
    .type_name = "InstrumentationLibrary",
    .file = &FileRef,
    .fields = kFieldInfos<InstrumentationLibrary>};

constexpr std::string_view kImports[] = {protort::options::kPath};
constexpr const RecordInfo* kRecords[] = {&kAnyValue,      &kArrayValue,     &kKeyValueList,
                                          &kKeyValue,      &kStringKeyValue, &kInstrumentationLibrary};

constexpr protort::FileInfo kFile{
    .path = "ambrel/proto/common/v1/common.proto",
    .package = "ambrel.proto.common.v1",
    .imports = kImports,
    .records = kRecords,
    .cpp_namespace = "ambrel::proto::common::v1",
    .compressed_descriptor = &protort::CompressedDescriptor<kFile>};

const protort::CodecErrors& CodecErrors() {
  static const protort::CodecErrors errs = protort::MakeCodecErrors();
  return errs;
}

}  // namespace

PROTORT_RECORD_IMPL(AnyValue, kAnyValue)
PROTORT_RECORD_IMPL(ArrayValue, kArrayValue)
PROTORT_RECORD_IMPL(KeyValueList, kKeyValueList)
PROTORT_RECORD_IMPL(KeyValue, kKeyValue)
PROTORT_RECORD_IMPL(StringKeyValue, kStringKeyValue)
PROTORT_RECORD_IMPL(InstrumentationLibrary, kInstrumentationLibrary)

const Error& ErrInvalidLengthCommon() { return CodecErrors().invalid_length; }
const Error& ErrIntOverflowCommon() { return CodecErrors().int_overflow; }
const Error& ErrUnexpectedEndOfGroupCommon() { return CodecErrors().unexpected_end_of_group; }

const protort::FileInfo& File() { return kFile; }

void RegisterSchema(protort::Registry& registry) {
  (void)CodecErrors();
  protort::options::RegisterSchema(registry);
  protort::RegisterFileContents(registry, kFile);
}

}  // namespace ambrel::proto::common::v1
