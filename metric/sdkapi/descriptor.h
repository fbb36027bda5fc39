// The description of one metric instrument.
#ifndef AMBREL_METRIC_SDKAPI_DESCRIPTOR_H_
#define AMBREL_METRIC_SDKAPI_DESCRIPTOR_H_

#include <string>

#include "metric/number/kind.h"
#include "metric/sdkapi/instrumentkind.h"
#include "metric/unit/unit.h"

namespace ambrel::sdkapi {

// An instrument's name, kinds, description and unit, kept as given (nothing is
// validated). The zero descriptor has empty texts, HistogramInstrumentKind and
// Int64Kind.
class Descriptor {
 public:
  Descriptor() = default;

  const std::string& Name() const noexcept { return name_; }
  sdkapi::InstrumentKind InstrumentKind() const noexcept { return instrumentKind_; }
  number::Kind NumberKind() const noexcept { return numberKind_; }
  const std::string& Description() const noexcept { return description_; }
  const unit::Unit& Unit() const noexcept { return unit_; }

 private:
  friend Descriptor NewDescriptor(std::string name, sdkapi::InstrumentKind ikind,
                                  number::Kind nkind, std::string description, unit::Unit u);

  std::string name_;
  sdkapi::InstrumentKind instrumentKind_ = HistogramInstrumentKind;
  number::Kind numberKind_ = number::Int64Kind;
  std::string description_;
  unit::Unit unit_;
};

Descriptor NewDescriptor(std::string name, InstrumentKind ikind, number::Kind nkind,
                         std::string description, unit::Unit u);

}  // namespace ambrel::sdkapi

#endif  // AMBREL_METRIC_SDKAPI_DESCRIPTOR_H_
