#include "model/internal/data/protogen/schemas.h"

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/resource/v1/resource.pb.h"
#include "model/internal/data/spanid.h"
#include "model/internal/data/traceid.h"

namespace ambrel::protogen {

namespace {

protort::Registry& Registry() {
  static protort::Registry registry;
  return registry;
}

bool RegisterAll() {
  protort::Registry& registry = Registry();
  // The identifier types: their error values.
  (void)data::errInvalidSpanIDSize();
  (void)data::errInvalidTraceIDSize();
  proto::common::v1::RegisterSchema(registry);
  proto::resource::v1::RegisterSchema(registry);
  proto::metrics::v1::RegisterSchema(registry);
  // The trace and log schemas follow here, after the shared ones.
  return true;
}

}  // namespace

void EnsureSchemasRegistered() {
  static const bool registered = RegisterAll();
  (void)registered;
}

const protort::Registry& Schemas() {
  EnsureSchemasRegistered();
  return Registry();
}

}  // namespace ambrel::protogen
