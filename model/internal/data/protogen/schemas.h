// The process-wide registry of the data model's schemas.
//
// Registration runs once, in the start-up order of the packages: the
// common, resource, metrics, logs and trace schemas (each register function
// first registers what its schema imports). The identifier types register
// nothing: their shared error values are made on first use.
// Nothing registers itself from a static initialiser: every look-up goes
// through Schemas(), which runs the registration first, and test mains may
// call EnsureSchemasRegistered() directly.
#ifndef AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_SCHEMAS_H_
#define AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_SCHEMAS_H_

#include "platform/protort/registry.h"

namespace ambrel::protogen {

// Registers every schema once; safe to call from any thread, any number of times.
void EnsureSchemasRegistered();

// The registry, with every schema registered.
const protort::Registry& Schemas();

}  // namespace ambrel::protogen

#endif  // AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_SCHEMAS_H_
