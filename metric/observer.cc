/*
 * Carries values from observer callbacks to the receiving function of whoever runs them. A runner
 * keeps its callback for repeated runs, while each run builds a fresh result around the receiving
 * function it was given, and the callback's Observe calls go straight through to that function.
 * The single form wraps each value in an observation of its instrument; the batch form forwards
 * observations already made.
 */
#include "metric/observer.h"

#include <utility>

#include "metric/instruments.h"

namespace ambrel::metric {

template <class T>
void observerResult<T>::Observe(T value, std::span<const attribute::KeyValue> labels) const {
  // Calling an empty std::function throws, so a missing receiver is ruled out first.
  if (!function_) return;
  const sdkapi::Observation observation = sdkapi::NewObservation(instrument_, numberOf(value));
  // The span points at a local, so a receiver that keeps the observation past this call must copy
  // it.
  function_(labels, std::span(&observation, 1));
}

// The body of Observe is visible only in this source file, so a new value type needs its own
// instantiation here.
template class observerResult<int64_t>;
template class observerResult<double>;

void BatchObserverResult::Observe(std::span<const attribute::KeyValue> labels,
                                  std::span<const sdkapi::Observation> observations) const {
  if (function_) function_(labels, observations);
}

namespace {

template <class T>
class singleAsyncRunner final : public sdkapi::AsyncSingleRunner {
 public:
  explicit singleAsyncRunner(ObserverFunc<T> callback) : callback_(std::move(callback)) {}

  void Run(const Context& ctx, std::shared_ptr<sdkapi::AsyncImpl> instrument,
           sdkapi::ReceiveFunc function) override {
    // The result is a temporary that ends when the callback returns, so a callback must not keep a
    // reference to it.
    if (callback_) callback_(ctx, observerResult<T>(std::move(instrument), std::move(function)));
  }

 private:
  ObserverFunc<T> callback_;
};

class batchAsyncRunner final : public sdkapi::AsyncBatchRunner {
 public:
  explicit batchAsyncRunner(BatchObserverFunc callback) : callback_(std::move(callback)) {}

  void Run(const Context& ctx, sdkapi::ReceiveFunc function) override {
    if (callback_) callback_(ctx, BatchObserverResult(std::move(function)));
  }

 private:
  BatchObserverFunc callback_;
};

}  // namespace

template <class T>
std::shared_ptr<sdkapi::AsyncSingleRunner> newAsyncRunner(ObserverFunc<T> callback) {
  return std::make_shared<singleAsyncRunner<T>>(std::move(callback));
}

template std::shared_ptr<sdkapi::AsyncSingleRunner> newAsyncRunner<int64_t>(ObserverFunc<int64_t>);
template std::shared_ptr<sdkapi::AsyncSingleRunner> newAsyncRunner<double>(ObserverFunc<double>);

std::shared_ptr<sdkapi::AsyncSingleRunner> newInt64AsyncRunner(Int64ObserverFunc callback) {
  return newAsyncRunner<int64_t>(std::move(callback));
}

std::shared_ptr<sdkapi::AsyncSingleRunner> newFloat64AsyncRunner(Float64ObserverFunc callback) {
  return newAsyncRunner<double>(std::move(callback));
}

std::shared_ptr<sdkapi::AsyncBatchRunner> newBatchAsyncRunner(BatchObserverFunc callback) {
  return std::make_shared<batchAsyncRunner>(std::move(callback));
}

}  // namespace ambrel::metric
