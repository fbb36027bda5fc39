// The records of the schema package "ambrel.proto.resource.v1"
// ("ambrel/proto/resource/v1/resource.proto"): the producing entity of
// metrics, traces and logs.
#ifndef AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_RESOURCE_V1_RESOURCE_PB_H_
#define AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_RESOURCE_V1_RESOURCE_PB_H_

#include <cstdint>
#include <span>
#include <vector>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "platform/errors/error.h"
#include "platform/protort/package.h"
#include "platform/protort/record.h"
#include "platform/protort/registry.h"
#include "platform/protort/wire.h"

namespace ambrel::proto::resource::v1 {

// The entity's attributes (keys need not be unique).
struct Resource {
  PROTORT_RECORD(Resource);

  std::vector<common::v1::KeyValue> Attributes;
  uint32_t DroppedAttributesCount = 0;

  const std::vector<common::v1::KeyValue>& GetAttributes() const { return Attributes; }
  uint32_t GetDroppedAttributesCount() const { return DroppedAttributesCount; }
};

constexpr auto Resource::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      ValueList(&Resource::Attributes, 1, "attributes", "attributes"),
      Scalar<kUint32>(&Resource::DroppedAttributesCount, 2, "dropped_attributes_count",
                      "droppedAttributesCount"),
  };
}

// The binary reader's error values and byte-level codec operations of this
// package, named for it.
PROTORT_PACKAGE_CODEC_DECLARATIONS(Resource);

// The schema file, and its registration (idempotent; registers its imports first).
const protort::FileInfo& File();
void RegisterSchema(protort::Registry& registry);

}  // namespace ambrel::proto::resource::v1

#endif  // AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_RESOURCE_V1_RESOURCE_PB_H_
