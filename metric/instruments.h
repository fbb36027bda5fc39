// The twelve instrument records that a meter makes: six synchronous ones,
// through which the caller records values, and six asynchronous observers,
// whose values a callback reports.
//
// A record is a small value holding one instrument of the implementation, or
// the no-op instrument when there is none; a default-constructed record holds
// the no-op instrument, so recording through any record is always safe.
//
//   auto [counter, err] = meter.NewInt64Counter("requests");
//   counter.Add(ctx, 1, labels);
#ifndef AMBREL_METRIC_INSTRUMENTS_H_
#define AMBREL_METRIC_INSTRUMENTS_H_

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "attribute/key.h"
#include "metric/number/number.h"
#include "metric/sdkapi/noop.h"
#include "metric/sdkapi/sdkapi.h"
#include "platform/context/context.h"

namespace ambrel::metric {

// The number of a value: an int64_t under Int64Kind, a double under Float64Kind.
template <class T>
inline constexpr number::Kind kNumberKindOf =
    std::is_same_v<T, int64_t> ? number::Int64Kind : number::Float64Kind;

template <class T>
number::Number NumberOf(T value) noexcept {
  static_assert(std::is_same_v<T, int64_t> || std::is_same_v<T, double>);
  if constexpr (std::is_same_v<T, int64_t>) {
    return number::NewInt64Number(value);
  } else {
    return number::NewFloat64Number(value);
  }
}

// The part that every synchronous record shares.
class syncInstrument {
 public:
  const std::shared_ptr<sdkapi::SyncImpl>& SyncImpl() const noexcept { return instrument_; }

 protected:
  syncInstrument() : instrument_(sdkapi::NewNoopSyncInstrument()) {}
  // A null `instrument` stands for the no-op one.
  explicit syncInstrument(std::shared_ptr<sdkapi::SyncImpl> instrument)
      : instrument_(instrument ? std::move(instrument) : sdkapi::NewNoopSyncInstrument()) {}

  void directRecord(const Context& ctx, number::Number n,
                    std::span<const attribute::KeyValue> labels) const {
    instrument_->RecordOne(ctx, n, labels);
  }

 private:
  std::shared_ptr<sdkapi::SyncImpl> instrument_;
};

// The part that every asynchronous record shares.
class asyncInstrument {
 public:
  const std::shared_ptr<sdkapi::AsyncImpl>& AsyncImpl() const noexcept { return instrument_; }

 protected:
  asyncInstrument() : instrument_(sdkapi::NewNoopAsyncInstrument()) {}
  // A null `instrument` stands for the no-op one.
  explicit asyncInstrument(std::shared_ptr<sdkapi::AsyncImpl> instrument)
      : instrument_(instrument ? std::move(instrument) : sdkapi::NewNoopAsyncInstrument()) {}

 private:
  std::shared_ptr<sdkapi::AsyncImpl> instrument_;
};

// A synchronous record of values of type T (int64_t or double) for an
// instrument of kind K. Counters and up-down counters `Add`, histograms
// `Record`; neither checks the sign of the value.
template <class T, sdkapi::InstrumentKind K>
class SyncRecord final : public syncInstrument {
  static_assert(sdkapi::Synchronous(K));

 public:
  using value_type = T;
  static constexpr sdkapi::InstrumentKind kInstrumentKind = K;
  static constexpr number::Kind kNumberKind = kNumberKindOf<T>;

  SyncRecord() = default;
  explicit SyncRecord(std::shared_ptr<sdkapi::SyncImpl> instrument)
      : syncInstrument(std::move(instrument)) {}

  void Add(const Context& ctx, T value, std::span<const attribute::KeyValue> labels = {}) const
      requires(K != sdkapi::HistogramInstrumentKind) {
    directRecord(ctx, NumberOf(value), labels);
  }

  void Record(const Context& ctx, T value, std::span<const attribute::KeyValue> labels = {}) const
      requires(K == sdkapi::HistogramInstrumentKind) {
    directRecord(ctx, NumberOf(value), labels);
  }

  // The value for this instrument, for `Meter::RecordBatch`.
  sdkapi::Measurement Measurement(T value) const {
    return sdkapi::NewMeasurement(SyncImpl(), NumberOf(value));
  }
};

// An asynchronous record of values of type T for an instrument of kind K.
template <class T, sdkapi::InstrumentKind K>
class AsyncRecord final : public asyncInstrument {
  static_assert(sdkapi::Asynchronous(K));

 public:
  using value_type = T;
  static constexpr sdkapi::InstrumentKind kInstrumentKind = K;
  static constexpr number::Kind kNumberKind = kNumberKindOf<T>;

  AsyncRecord() = default;
  explicit AsyncRecord(std::shared_ptr<sdkapi::AsyncImpl> instrument)
      : asyncInstrument(std::move(instrument)) {}

  // The value for this instrument, for `BatchObserverResult::Observe`.
  sdkapi::Observation Observation(T value) const {
    return sdkapi::NewObservation(AsyncImpl(), NumberOf(value));
  }
};

using Int64Counter = SyncRecord<int64_t, sdkapi::CounterInstrumentKind>;
using Float64Counter = SyncRecord<double, sdkapi::CounterInstrumentKind>;
using Int64UpDownCounter = SyncRecord<int64_t, sdkapi::UpDownCounterInstrumentKind>;
using Float64UpDownCounter = SyncRecord<double, sdkapi::UpDownCounterInstrumentKind>;
using Int64Histogram = SyncRecord<int64_t, sdkapi::HistogramInstrumentKind>;
using Float64Histogram = SyncRecord<double, sdkapi::HistogramInstrumentKind>;

using Int64GaugeObserver = AsyncRecord<int64_t, sdkapi::GaugeObserverInstrumentKind>;
using Float64GaugeObserver = AsyncRecord<double, sdkapi::GaugeObserverInstrumentKind>;
using Int64CounterObserver = AsyncRecord<int64_t, sdkapi::CounterObserverInstrumentKind>;
using Float64CounterObserver = AsyncRecord<double, sdkapi::CounterObserverInstrumentKind>;
using Int64UpDownCounterObserver =
    AsyncRecord<int64_t, sdkapi::UpDownCounterObserverInstrumentKind>;
using Float64UpDownCounterObserver =
    AsyncRecord<double, sdkapi::UpDownCounterObserverInstrumentKind>;

}  // namespace ambrel::metric

#endif  // AMBREL_METRIC_INSTRUMENTS_H_
