// The six kinds of metric instrument and their properties.
#ifndef AMBREL_METRIC_SDKAPI_INSTRUMENTKIND_H_
#define AMBREL_METRIC_SDKAPI_INSTRUMENTKIND_H_

#include <cstdint>
#include <string>

namespace ambrel::sdkapi {

// Any value can be held; only the six below name a kind. Every other value
// counts as asynchronous and grouping.
enum class InstrumentKind : int8_t {};

inline constexpr InstrumentKind HistogramInstrumentKind{0};
inline constexpr InstrumentKind GaugeObserverInstrumentKind{1};
inline constexpr InstrumentKind CounterInstrumentKind{2};
inline constexpr InstrumentKind UpDownCounterInstrumentKind{3};
inline constexpr InstrumentKind CounterObserverInstrumentKind{4};
inline constexpr InstrumentKind UpDownCounterObserverInstrumentKind{5};

// The constant's name ("CounterInstrumentKind"), or "InstrumentKind(<n>)"
// with n in signed decimal.
std::string String(InstrumentKind k);

// Recorded by the caller when it wants (histogram, counter, up-down counter).
constexpr bool Synchronous(InstrumentKind k) noexcept {
  return k == HistogramInstrumentKind || k == CounterInstrumentKind ||
         k == UpDownCounterInstrumentKind;
}
// Observed by a callback when the implementation asks.
constexpr bool Asynchronous(InstrumentKind k) noexcept { return !Synchronous(k); }
// Values are parts of a sum (the counters and up-down counters, both forms).
constexpr bool Adding(InstrumentKind k) noexcept {
  const auto v = static_cast<int8_t>(k);
  return v >= 2 && v <= 5;
}
// Values are grouped as a distribution (histograms, gauges, unknown kinds).
constexpr bool Grouping(InstrumentKind k) noexcept { return !Adding(k); }
// Sums that only go up.
constexpr bool Monotonic(InstrumentKind k) noexcept {
  return k == CounterInstrumentKind || k == CounterObserverInstrumentKind;
}
// Observed values are whole sums rather than changes.
constexpr bool PrecomputedSum(InstrumentKind k) noexcept { return Adding(k) && Asynchronous(k); }

}  // namespace ambrel::sdkapi

#endif  // AMBREL_METRIC_SDKAPI_INSTRUMENTKIND_H_
