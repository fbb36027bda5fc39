// Configuration of meters and instruments, and the options that fill it.
#ifndef AMBREL_METRIC_CONFIG_H_
#define AMBREL_METRIC_CONFIG_H_

#include <functional>
#include <span>
#include <string>

#include "metric/unit/unit.h"

namespace ambrel::metric {

struct InstrumentOption;

// The description and unit that an instrument is made with.
class InstrumentConfig {
 public:
  const std::string& Description() const noexcept { return description_; }
  const unit::Unit& Unit() const noexcept { return unit_; }

 private:
  friend InstrumentOption WithDescription(std::string description);
  friend InstrumentOption WithUnit(unit::Unit u);

  std::string description_;
  unit::Unit unit_;
};

// What a meter is asked for with.
class MeterConfig {
 public:
  const std::string& InstrumentationVersion() const noexcept { return instrumentationVersion_; }
  const std::string& SchemaURL() const noexcept { return schemaURL_; }

 private:
  std::string instrumentationVersion_;
  std::string schemaURL_;
};

// Options: each changes the configuration record of one operation. An option
// whose function is empty changes nothing.
struct InstrumentOption {
  std::function<void(InstrumentConfig&)> applyInstrument;
};
struct MeterOption {
  std::function<void(MeterConfig&)> applyMeter;
};

// Options that set an instrument's description and unit.
InstrumentOption WithDescription(std::string description);
InstrumentOption WithUnit(unit::Unit u);

// An empty configuration changed by each option in order.
InstrumentConfig NewInstrumentConfig(std::span<const InstrumentOption> opts);

}  // namespace ambrel::metric

#endif  // AMBREL_METRIC_CONFIG_H_
