/*
 * Builds an instrument configuration by running option closures over an empty one.
 */
#include "metric/config.h"

#include <utility>

namespace ambrel::metric {

InstrumentOption WithDescription(std::string description) {
  // The closure owns the text and copies it out, so one option can be applied repeatedly.
  return {[description = std::move(description)](InstrumentConfig& cfg) {
    cfg.description_ = description;
  }};
}

InstrumentOption WithUnit(unit::Unit u) {
  return {[u = std::move(u)](InstrumentConfig& cfg) { cfg.unit_ = u; }};
}

InstrumentConfig NewInstrumentConfig(std::span<const InstrumentOption> opts) {
  InstrumentConfig cfg;
  for (const InstrumentOption& opt : opts) {
    if (opt.applyInstrument) opt.applyInstrument(cfg);
  }
  return cfg;
}

}  // namespace ambrel::metric
