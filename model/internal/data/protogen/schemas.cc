/*
 * Keeps one schema registry for the process and fills it on first demand, so a look-up through
 * Schemas() finds registration already finished.
 */
#include "model/internal/data/protogen/schemas.h"

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/resource/v1/resource.pb.h"
#include "model/internal/data/protogen/trace/v1/trace.pb.h"

namespace ambrel::protogen {

namespace {

protort::Registry& Registry() {
  static protort::Registry registry;
  return registry;
}

// The order is visible in the registry's entries, which tests compare in full.
bool RegisterAll() {
  protort::Registry& registry = Registry();
  proto::common::v1::RegisterSchema(registry);
  proto::resource::v1::RegisterSchema(registry);
  proto::metrics::v1::RegisterSchema(registry);
  proto::logs::v1::RegisterSchema(registry);
  proto::trace::v1::RegisterSchema(registry);
  return true;
}

}  // namespace

void EnsureSchemasRegistered() {
  // C++ runs this initialiser once, and threads arriving meanwhile wait until it has finished.
  static const bool registered = RegisterAll();
  (void)registered;
}

const protort::Registry& Schemas() {
  EnsureSchemasRegistered();
  return Registry();
}

}  // namespace ambrel::protogen
