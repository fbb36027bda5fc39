/*
 * Describes the resource schema as constant tables and generates the codec of its record from
 * them. kResource reaches its file through FileRef and kFile lists kResource, so the two tables
 * refer to each other. RegisterSchema passes the file table to a registry once the schemas it
 * imports have been passed.
 */
#include "model/internal/data/protogen/resource/v1/resource.pb.h"

#include "platform/protort/descriptor.h"
#include "platform/protort/options.h"

namespace ambrel::proto::resource::v1 {

namespace {

// Declared before it is defined to break a cycle: kResource stores the address of FileRef, which
// returns kFile, while kFile's initialiser needs kRecords and so kResource.
extern const protort::FileInfo kFile;
const protort::FileInfo& FileRef() { return kFile; }

constexpr protort::RecordInfo kResource = protort::MakeRecordInfo<Resource>(
    {.full_name = "ambrel.proto.resource.v1.Resource", .type_name = "Resource", .file = &FileRef});

constexpr std::string_view kImports[] = {protort::options::kPath,
                                         "ambrel/proto/common/v1/common.proto"};
constexpr const protort::RecordInfo* kRecords[] = {&kResource};

constexpr protort::FileInfo kFile{.path = "ambrel/proto/resource/v1/resource.proto",
                                  .package = "ambrel.proto.resource.v1",
                                  .imports = kImports,
                                  .records = kRecords,
                                  .cpp_namespace = "ambrel::proto::resource::v1",
                                  .compressed_descriptor = &protort::CompressedDescriptor<kFile>,
                                  .codec_errors = &protort::CodecErrorsOf<kFile>};

}  // namespace

PROTORT_RECORD_IMPL(Resource, kResource)

PROTORT_PACKAGE_CODEC_DEFINITIONS(Resource, kFile);

const protort::FileInfo& File() { return kFile; }

void RegisterSchema(protort::Registry& registry) {
  protort::options::RegisterSchema(registry);
  common::v1::RegisterSchema(registry);
  protort::RegisterFileContents(registry, kFile);
}

}  // namespace ambrel::proto::resource::v1
