/*
 * Builds a descriptor by filling its private fields as a friend, moving the texts and the unit out
 * of the by-value parameters.
 */
#include "metric/sdkapi/descriptor.h"

#include <utility>

namespace ambrel::sdkapi {

Descriptor NewDescriptor(std::string name, InstrumentKind ikind, number::Kind nkind,
                         std::string description, unit::Unit u) {
  Descriptor d;
  d.name_ = std::move(name);
  d.instrumentKind_ = ikind;
  d.numberKind_ = nkind;
  d.description_ = std::move(description);
  d.unit_ = std::move(u);
  return d;
}

}  // namespace ambrel::sdkapi
