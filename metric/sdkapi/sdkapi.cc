/*
 * Builds measurements and observations as a friend of both, copying the number and moving the
 * shared pointer to avoid an extra reference count change.
 */
#include "metric/sdkapi/sdkapi.h"

#include <utility>

namespace ambrel::sdkapi {

Measurement NewMeasurement(std::shared_ptr<SyncImpl> instrument, number::Number n) {
  Measurement m;
  m.number_ = n;
  m.instrument_ = std::move(instrument);
  return m;
}

Observation NewObservation(std::shared_ptr<AsyncImpl> instrument, number::Number n) {
  Observation o;
  o.number_ = n;
  o.instrument_ = std::move(instrument);
  return o;
}

}  // namespace ambrel::sdkapi
