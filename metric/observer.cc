/*
 * Carries values from an observer callback to the receiving function supplied for a run. A runner
 * keeps its callback and, on each run, wraps that run's receiving function in a fresh result,
 * which the callback uses to report. Single-instrument results turn a typed value into an
 * observation first; batch results forward observations already made.
 */
#include "metric/observer.h"

#include <utility>

#include "metric/instruments.h"

namespace ambrel::metric {

template <class T>
void ObserverResult<T>::Observe(T value, std::span<const attribute::KeyValue> labels) const {
  // Calling an empty std::function throws, so a result without a receiver drops the value here.
  if (!function_) return;
  const sdkapi::Observation observation = sdkapi::NewObservation(instrument_, NumberOf(value));
  // The span points at a local, so the receiver may use the observation only during this call and
  // must copy what it keeps.
  function_(labels, std::span(&observation, 1));
}

// The member body is defined in this source file, so other value types need their own
// instantiation here.
template class ObserverResult<int64_t>;
template class ObserverResult<double>;

void BatchObserverResult::Observe(std::span<const attribute::KeyValue> labels,
                                  std::span<const sdkapi::Observation> observations) const {
  if (function_) function_(labels, observations);
}

namespace {

template <class T>
class SingleAsyncRunner final : public sdkapi::AsyncSingleRunner {
 public:
  explicit SingleAsyncRunner(ObserverFunc<T> callback) : callback_(std::move(callback)) {}

  void Run(const Context& ctx, std::shared_ptr<sdkapi::AsyncImpl> instrument,
           sdkapi::ReceiveFunc function) override {
    // The result is a temporary that lives until the callback returns; a callback that keeps a
    // reference to it would be left dangling.
    if (callback_) callback_(ctx, ObserverResult<T>(std::move(instrument), std::move(function)));
  }

 private:
  ObserverFunc<T> callback_;
};

class BatchAsyncRunner final : public sdkapi::AsyncBatchRunner {
 public:
  explicit BatchAsyncRunner(BatchObserverFunc callback) : callback_(std::move(callback)) {}

  void Run(const Context& ctx, sdkapi::ReceiveFunc function) override {
    if (callback_) callback_(ctx, BatchObserverResult(std::move(function)));
  }

 private:
  BatchObserverFunc callback_;
};

}  // namespace

template <class T>
std::shared_ptr<sdkapi::AsyncSingleRunner> NewAsyncRunner(ObserverFunc<T> callback) {
  return std::make_shared<SingleAsyncRunner<T>>(std::move(callback));
}

template std::shared_ptr<sdkapi::AsyncSingleRunner> NewAsyncRunner<int64_t>(ObserverFunc<int64_t>);
template std::shared_ptr<sdkapi::AsyncSingleRunner> NewAsyncRunner<double>(ObserverFunc<double>);

std::shared_ptr<sdkapi::AsyncSingleRunner> newInt64AsyncRunner(Int64ObserverFunc callback) {
  return NewAsyncRunner<int64_t>(std::move(callback));
}

std::shared_ptr<sdkapi::AsyncSingleRunner> newFloat64AsyncRunner(Float64ObserverFunc callback) {
  return NewAsyncRunner<double>(std::move(callback));
}

std::shared_ptr<sdkapi::AsyncBatchRunner> newBatchAsyncRunner(BatchObserverFunc callback) {
  return std::make_shared<BatchAsyncRunner>(std::move(callback));
}

}  // namespace ambrel::metric
