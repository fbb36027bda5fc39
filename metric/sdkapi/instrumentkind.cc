/*
 * Turns an instrument kind into text by using its value as an index into a table.
 */
#include "metric/sdkapi/instrumentkind.h"

#include <array>
#include <string_view>

#include "platform/text/enumname.h"

namespace ambrel::sdkapi {

std::string String(InstrumentKind k) {
  // The order must match the constants' values: index 2 is CounterInstrumentKind. Values outside 0
  // to 5 print as numbers.
  static constexpr std::array<std::string_view, 6> kNames = {
      "HistogramInstrumentKind",       "GaugeObserverInstrumentKind",
      "CounterInstrumentKind",         "UpDownCounterInstrumentKind",
      "CounterObserverInstrumentKind", "UpDownCounterObserverInstrumentKind"};
  return text::EnumNameOrNumber(kNames, static_cast<int8_t>(k), "InstrumentKind");
}

}  // namespace ambrel::sdkapi
