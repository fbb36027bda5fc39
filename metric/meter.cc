/*
 * Turns a name, options and, for observers, a callback into a typed instrument record backed by an
 * instrument from the meter's implementation. The public constructors only choose the record type
 * R; private templates read the kinds from R, newSync or newAsync builds the descriptor and asks
 * the implementation, and CheckNew puts the no-op instrument where none came back. An observer
 * also needs a runner: Meter makes one for each observer that has a callback, while a
 * BatchObserver passes the same one to its instruments. Errors travel beside the record, so the
 * caller gets a record even when the error is set.
 */
#include "metric/meter.h"

#include <string>
#include <utility>

#include "metric/sdkapi/noop.h"

namespace ambrel::metric {

namespace {

// What every constructor ends with: an instrument always, and an error when
// the implementation gave one or gave nothing at all.
template <class Impl>
Result<std::shared_ptr<Impl>> CheckNew(Result<std::shared_ptr<Impl>> made,
                                       const std::shared_ptr<Impl>& noop) {
  // An instrument that came with an error keeps it: only a null one is replaced. Null with error
  // "boom" becomes the no-op with "boom"; null with no error becomes the no-op with
  // ErrSDKReturnedNilImpl(). The no-op that newSync or newAsync gives for a meter without
  // implementation is not null, so it passes through with no error.
  if (made.value == nullptr) {
    made.value = noop;
    if (!made.err) made.err = ErrSDKReturnedNilImpl();
  }
  return made;
}

Result<std::shared_ptr<sdkapi::SyncImpl>> checkNewSync(
    Result<std::shared_ptr<sdkapi::SyncImpl>> made) {
  return CheckNew(std::move(made), sdkapi::NewNoopSyncInstrument());
}

Result<std::shared_ptr<sdkapi::AsyncImpl>> checkNewAsync(
    Result<std::shared_ptr<sdkapi::AsyncImpl>> made) {
  return CheckNew(std::move(made), sdkapi::NewNoopAsyncInstrument());
}

// Runs the caller's option code, so call it only once an implementation is known to exist. The
// options WithDescription("first"), WithUnit("ms"), WithDescription("what it counts") leave the
// second description and "ms". The name is copied into a string, so the caller's view need not
// outlive the call.
sdkapi::Descriptor DescriptorOf(std::string_view name, sdkapi::InstrumentKind ikind,
                                number::Kind nkind, std::span<const InstrumentOption> opts) {
  const InstrumentConfig cfg = NewInstrumentConfig(opts);
  return sdkapi::NewDescriptor(std::string(name), ikind, nkind, cfg.Description(), cfg.Unit());
}

class noopMeterProvider final : public MeterProvider {
 public:
  // The return type is qualified because inside this class the plain name Meter means the method.
  metric::Meter Meter(std::string_view, std::span<const MeterOption>) const override { return {}; }
};

}  // namespace

const Error& ErrSDKReturnedNilImpl() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and other static initializers may call this.
  static const Error err = errors::New("SDK returned a nil implementation");
  return err;
}

std::shared_ptr<MeterProvider> NewNoopMeterProvider() {
  // The provider has no state, so one instance serves every caller and repeated calls compare
  // equal.
  static const std::shared_ptr<MeterProvider> provider = std::make_shared<noopMeterProvider>();
  return provider;
}

void Meter::RecordBatch(const Context& ctx, std::span<const attribute::KeyValue> labels,
                        std::span<const sdkapi::Measurement> measurements) const {
  if (impl_) impl_->RecordBatch(ctx, labels, measurements);
}

BatchObserver Meter::NewBatchObserver(BatchObserverFunc callback) const {
  // The batch observer keeps its own copy of this meter, which shares the implementation, so it
  // may outlive the meter it came from. The runner is made once here; making it per instrument
  // would break the sharing.
  return BatchObserver(*this, newBatchAsyncRunner(std::move(callback)));
}

// Without implementation the options are not applied.
Result<std::shared_ptr<sdkapi::SyncImpl>> Meter::newSync(
    std::string_view name, sdkapi::InstrumentKind ikind, number::Kind nkind,
    std::span<const InstrumentOption> opts) const {
  // The test comes before DescriptorOf, because building the descriptor would apply the options.
  if (!impl_) return sdkapi::NewNoopSyncInstrument();
  return impl_->NewSyncInstrument(DescriptorOf(name, ikind, nkind, opts));
}

Result<std::shared_ptr<sdkapi::AsyncImpl>> Meter::newAsync(
    std::string_view name, sdkapi::InstrumentKind ikind, number::Kind nkind,
    std::span<const InstrumentOption> opts, std::shared_ptr<sdkapi::AsyncRunner> runner) const {
  // The runner has already been made by now; without an implementation it is simply released here.
  if (!impl_) return sdkapi::NewNoopAsyncInstrument();
  return impl_->NewAsyncInstrument(DescriptorOf(name, ikind, nkind, opts), std::move(runner));
}

// R must supply kInstrumentKind and kNumberKind and be constructible from the shared instrument.
// The template is defined in this source file, so a constructor for a new record type has to be
// defined here too.
template <class R>
Result<R> Meter::NewSyncRecord(std::string_view name,
                               std::span<const InstrumentOption> opts) const {
  auto [instrument, err] = checkNewSync(newSync(name, R::kInstrumentKind, R::kNumberKind, opts));
  return {R(std::move(instrument)), std::move(err)};
}

template <class R>
Result<R> Meter::NewAsyncRecord(std::string_view name, std::span<const InstrumentOption> opts,
                                std::shared_ptr<sdkapi::AsyncRunner> runner) const {
  // Both NewObserver and BatchObserver::NewRecord end here; they differ only in where the runner
  // comes from.
  auto [instrument, err] =
      checkNewAsync(newAsync(name, R::kInstrumentKind, R::kNumberKind, opts, std::move(runner)));
  return {R(std::move(instrument)), std::move(err)};
}

template <class R>
Result<R> Meter::NewObserver(std::string_view name, ObserverFunc<typename R::value_type> callback,
                             std::span<const InstrumentOption> opts) const {
  // No callback: nothing to observe, so the implementation is not asked.
  if (!callback) return R();
  // The callback is moved into the runner, so the test for an empty one has to come first. Each
  // call makes its own runner, even for equal callbacks.
  return NewAsyncRecord<R>(name, opts, NewAsyncRunner<typename R::value_type>(std::move(callback)));
}

// This and the next five constructors differ only in R, which alone decides the instrument kind
// and number kind in the descriptor.
Result<Int64Counter> Meter::NewInt64Counter(std::string_view name,
                                            std::span<const InstrumentOption> opts) const {
  return NewSyncRecord<Int64Counter>(name, opts);
}
Result<Float64Counter> Meter::NewFloat64Counter(std::string_view name,
                                                std::span<const InstrumentOption> opts) const {
  return NewSyncRecord<Float64Counter>(name, opts);
}
Result<Int64UpDownCounter> Meter::NewInt64UpDownCounter(
    std::string_view name, std::span<const InstrumentOption> opts) const {
  return NewSyncRecord<Int64UpDownCounter>(name, opts);
}
Result<Float64UpDownCounter> Meter::NewFloat64UpDownCounter(
    std::string_view name, std::span<const InstrumentOption> opts) const {
  return NewSyncRecord<Float64UpDownCounter>(name, opts);
}
Result<Int64Histogram> Meter::NewInt64Histogram(std::string_view name,
                                                std::span<const InstrumentOption> opts) const {
  return NewSyncRecord<Int64Histogram>(name, opts);
}
Result<Float64Histogram> Meter::NewFloat64Histogram(std::string_view name,
                                                    std::span<const InstrumentOption> opts) const {
  return NewSyncRecord<Float64Histogram>(name, opts);
}

// For the six observers the callback has to fit R::value_type as well, so an Int64 record goes
// with an Int64ObserverFunc.
Result<Int64GaugeObserver> Meter::NewInt64GaugeObserver(
    std::string_view name, Int64ObserverFunc callback,
    std::span<const InstrumentOption> opts) const {
  return NewObserver<Int64GaugeObserver>(name, std::move(callback), opts);
}
Result<Float64GaugeObserver> Meter::NewFloat64GaugeObserver(
    std::string_view name, Float64ObserverFunc callback,
    std::span<const InstrumentOption> opts) const {
  return NewObserver<Float64GaugeObserver>(name, std::move(callback), opts);
}
Result<Int64CounterObserver> Meter::NewInt64CounterObserver(
    std::string_view name, Int64ObserverFunc callback,
    std::span<const InstrumentOption> opts) const {
  return NewObserver<Int64CounterObserver>(name, std::move(callback), opts);
}
Result<Float64CounterObserver> Meter::NewFloat64CounterObserver(
    std::string_view name, Float64ObserverFunc callback,
    std::span<const InstrumentOption> opts) const {
  return NewObserver<Float64CounterObserver>(name, std::move(callback), opts);
}
Result<Int64UpDownCounterObserver> Meter::NewInt64UpDownCounterObserver(
    std::string_view name, Int64ObserverFunc callback,
    std::span<const InstrumentOption> opts) const {
  return NewObserver<Int64UpDownCounterObserver>(name, std::move(callback), opts);
}
Result<Float64UpDownCounterObserver> Meter::NewFloat64UpDownCounterObserver(
    std::string_view name, Float64ObserverFunc callback,
    std::span<const InstrumentOption> opts) const {
  return NewObserver<Float64UpDownCounterObserver>(name, std::move(callback), opts);
}

template <class R>
Result<R> BatchObserver::NewRecord(std::string_view name,
                                   std::span<const InstrumentOption> opts) const {
  // Tests the runner, not the callback: a batch observer made from an empty callback still has a
  // runner and does ask the implementation, unlike NewObserver with an empty callback.
  if (!runner_) return R();
  // runner_ is copied, not moved, since the next instrument needs the same one.
  return meter_.NewAsyncRecord<R>(name, opts, runner_);
}

// These six take no callback, because the one given to NewBatchObserver serves them all.
Result<Int64GaugeObserver> BatchObserver::NewInt64GaugeObserver(
    std::string_view name, std::span<const InstrumentOption> opts) const {
  return NewRecord<Int64GaugeObserver>(name, opts);
}
Result<Float64GaugeObserver> BatchObserver::NewFloat64GaugeObserver(
    std::string_view name, std::span<const InstrumentOption> opts) const {
  return NewRecord<Float64GaugeObserver>(name, opts);
}
Result<Int64CounterObserver> BatchObserver::NewInt64CounterObserver(
    std::string_view name, std::span<const InstrumentOption> opts) const {
  return NewRecord<Int64CounterObserver>(name, opts);
}
Result<Float64CounterObserver> BatchObserver::NewFloat64CounterObserver(
    std::string_view name, std::span<const InstrumentOption> opts) const {
  return NewRecord<Float64CounterObserver>(name, opts);
}
Result<Int64UpDownCounterObserver> BatchObserver::NewInt64UpDownCounterObserver(
    std::string_view name, std::span<const InstrumentOption> opts) const {
  return NewRecord<Int64UpDownCounterObserver>(name, opts);
}
Result<Float64UpDownCounterObserver> BatchObserver::NewFloat64UpDownCounterObserver(
    std::string_view name, std::span<const InstrumentOption> opts) const {
  return NewRecord<Float64UpDownCounterObserver>(name, opts);
}

}  // namespace ambrel::metric
