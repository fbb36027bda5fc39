// Meters and their providers: a meter makes the instruments of one
// instrumentation library and hands everything to its implementation.
//
//   metric::Meter meter = provider->Meter("receiver", {});
//   auto [counter, err] = meter.NewInt64Counter("requests", {});
//   counter.Add(ctx, 1);
//
// A meter without implementation (the default meter, and every meter of the
// no-op provider) makes records that hold the no-op instruments and reports
// no error; nothing is recorded.
#ifndef AMBREL_METRIC_METER_H_
#define AMBREL_METRIC_METER_H_

#include <memory>
#include <span>
#include <string_view>

#include "attribute/key.h"
#include "metric/config.h"
#include "metric/instruments.h"
#include "metric/observer.h"
#include "metric/sdkapi/sdkapi.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"

namespace ambrel::metric {

class BatchObserver;

// "SDK returned a nil implementation": an implementation made neither an
// instrument nor an error.
const Error& ErrSDKReturnedNilImpl();

// A small value; copies share the implementation.
class Meter {
 public:
  // A meter without implementation.
  Meter() = default;
  explicit Meter(std::shared_ptr<sdkapi::MeterImpl> impl) : impl_(std::move(impl)) {}

  // The implementation, or null.
  const std::shared_ptr<sdkapi::MeterImpl>& MeterImpl() const noexcept { return impl_; }

  // Hands the measurements, with the labels, to the implementation unchanged;
  // without implementation does nothing.
  void RecordBatch(const Context& ctx, std::span<const attribute::KeyValue> labels,
                   std::span<const sdkapi::Measurement> measurements) const;

  // A batch observer whose instruments share one runner of `callback`; the
  // runner is made also when `callback` is empty.
  BatchObserver NewBatchObserver(BatchObserverFunc callback) const;

  // The synchronous instruments. With an implementation, it is handed a
  // descriptor of the name, the record's kinds and the description and unit
  // that the options leave. The record holds the implementation's instrument,
  // or the no-op one when it gave none; the error is the implementation's, or
  // `ErrSDKReturnedNilImpl()` when it gave neither.
  Result<Int64Counter> NewInt64Counter(std::string_view name,
                                       std::span<const InstrumentOption> opts = {}) const;
  Result<Float64Counter> NewFloat64Counter(std::string_view name,
                                           std::span<const InstrumentOption> opts = {}) const;
  Result<Int64UpDownCounter> NewInt64UpDownCounter(
      std::string_view name, std::span<const InstrumentOption> opts = {}) const;
  Result<Float64UpDownCounter> NewFloat64UpDownCounter(
      std::string_view name, std::span<const InstrumentOption> opts = {}) const;
  Result<Int64Histogram> NewInt64Histogram(std::string_view name,
                                           std::span<const InstrumentOption> opts = {}) const;
  Result<Float64Histogram> NewFloat64Histogram(std::string_view name,
                                               std::span<const InstrumentOption> opts = {}) const;

  // The asynchronous instruments, as the synchronous ones, the implementation
  // also getting a new runner of `callback`. An empty callback gives the no-op
  // instrument and no error without consulting the implementation.
  Result<Int64GaugeObserver> NewInt64GaugeObserver(
      std::string_view name, Int64ObserverFunc callback,
      std::span<const InstrumentOption> opts = {}) const;
  Result<Float64GaugeObserver> NewFloat64GaugeObserver(
      std::string_view name, Float64ObserverFunc callback,
      std::span<const InstrumentOption> opts = {}) const;
  Result<Int64CounterObserver> NewInt64CounterObserver(
      std::string_view name, Int64ObserverFunc callback,
      std::span<const InstrumentOption> opts = {}) const;
  Result<Float64CounterObserver> NewFloat64CounterObserver(
      std::string_view name, Float64ObserverFunc callback,
      std::span<const InstrumentOption> opts = {}) const;
  Result<Int64UpDownCounterObserver> NewInt64UpDownCounterObserver(
      std::string_view name, Int64ObserverFunc callback,
      std::span<const InstrumentOption> opts = {}) const;
  Result<Float64UpDownCounterObserver> NewFloat64UpDownCounterObserver(
      std::string_view name, Float64ObserverFunc callback,
      std::span<const InstrumentOption> opts = {}) const;

 private:
  friend class BatchObserver;

  Result<std::shared_ptr<sdkapi::SyncImpl>> newSync(std::string_view name,
                                                    sdkapi::InstrumentKind ikind,
                                                    number::Kind nkind,
                                                    std::span<const InstrumentOption> opts) const;
  Result<std::shared_ptr<sdkapi::AsyncImpl>> newAsync(
      std::string_view name, sdkapi::InstrumentKind ikind, number::Kind nkind,
      std::span<const InstrumentOption> opts, std::shared_ptr<sdkapi::AsyncRunner> runner) const;

  template <class R>
  Result<R> NewSyncRecord(std::string_view name, std::span<const InstrumentOption> opts) const;
  template <class R>
  Result<R> NewAsyncRecord(std::string_view name, std::span<const InstrumentOption> opts,
                           std::shared_ptr<sdkapi::AsyncRunner> runner) const;
  template <class R>
  Result<R> NewObserver(std::string_view name, ObserverFunc<typename R::value_type> callback,
                        std::span<const InstrumentOption> opts) const;

  std::shared_ptr<sdkapi::MeterImpl> impl_;
};

// Makes asynchronous instruments that one batch callback observes: they all
// get the one runner of that callback. A default batch observer has no runner
// and makes no-op instruments without error.
class BatchObserver {
 public:
  BatchObserver() = default;

  Result<Int64GaugeObserver> NewInt64GaugeObserver(
      std::string_view name, std::span<const InstrumentOption> opts = {}) const;
  Result<Float64GaugeObserver> NewFloat64GaugeObserver(
      std::string_view name, std::span<const InstrumentOption> opts = {}) const;
  Result<Int64CounterObserver> NewInt64CounterObserver(
      std::string_view name, std::span<const InstrumentOption> opts = {}) const;
  Result<Float64CounterObserver> NewFloat64CounterObserver(
      std::string_view name, std::span<const InstrumentOption> opts = {}) const;
  Result<Int64UpDownCounterObserver> NewInt64UpDownCounterObserver(
      std::string_view name, std::span<const InstrumentOption> opts = {}) const;
  Result<Float64UpDownCounterObserver> NewFloat64UpDownCounterObserver(
      std::string_view name, std::span<const InstrumentOption> opts = {}) const;

 private:
  friend class Meter;

  BatchObserver(metric::Meter meter, std::shared_ptr<sdkapi::AsyncBatchRunner> runner)
      : meter_(std::move(meter)), runner_(std::move(runner)) {}

  template <class R>
  Result<R> NewRecord(std::string_view name, std::span<const InstrumentOption> opts) const;

  metric::Meter meter_;
  std::shared_ptr<sdkapi::AsyncBatchRunner> runner_;
};

// The source of meters, one per instrumentation library name.
class MeterProvider {
 public:
  virtual ~MeterProvider() = default;
  virtual metric::Meter Meter(std::string_view instrumentationName,
                              std::span<const MeterOption> opts) const = 0;
};

// The no-op provider: its meters have no implementation, whatever the name
// and options.
std::shared_ptr<MeterProvider> NewNoopMeterProvider();

}  // namespace ambrel::metric

#endif  // AMBREL_METRIC_METER_H_
