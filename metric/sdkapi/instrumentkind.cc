#include "metric/sdkapi/instrumentkind.h"

#include <array>
#include <string_view>

#include "platform/text/numbers.h"

namespace ambrel::sdkapi {

std::string String(InstrumentKind k) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "HistogramInstrumentKind",       "GaugeObserverInstrumentKind",
      "CounterInstrumentKind",         "UpDownCounterInstrumentKind",
      "CounterObserverInstrumentKind", "UpDownCounterObserverInstrumentKind"};
  const auto v = static_cast<int8_t>(k);
  if (v >= 0 && v < static_cast<int8_t>(kNames.size())) return std::string(kNames[v]);
  std::string out = "InstrumentKind(";
  text::AppendInt(out, v);
  out += ')';
  return out;
}

}  // namespace ambrel::sdkapi
