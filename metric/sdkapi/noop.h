// The no-op instruments: they stand in wherever there is no implementation.
//
// They have no state, so one shared instance of each serves everyone. Their
// descriptor is the zero descriptor whatever they stand in for, they have no
// implementation object, and recording through them does nothing.
#ifndef AMBREL_METRIC_SDKAPI_NOOP_H_
#define AMBREL_METRIC_SDKAPI_NOOP_H_

#include <memory>

#include "metric/sdkapi/sdkapi.h"

namespace ambrel::sdkapi {

const std::shared_ptr<SyncImpl>& NewNoopSyncInstrument();
const std::shared_ptr<AsyncImpl>& NewNoopAsyncInstrument();

}  // namespace ambrel::sdkapi

#endif  // AMBREL_METRIC_SDKAPI_NOOP_H_
