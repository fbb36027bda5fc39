// Observer callbacks, the results through which they report values, and the
// runners that hold them.
//
// An implementation that made an asynchronous instrument keeps the runner it
// was given; when it wants values it runs the runner with a receiving
// function, the callback calls `Observe` on the result it is handed, once per
// set of labels, and each `Observe` passes its observations to that function.
#ifndef AMBREL_METRIC_OBSERVER_H_
#define AMBREL_METRIC_OBSERVER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "attribute/key.h"
#include "metric/sdkapi/sdkapi.h"
#include "platform/context/context.h"

namespace ambrel::metric {

// The result handed to the callback of one instrument with values of type T.
template <class T>
class ObserverResult {
 public:
  ObserverResult(std::shared_ptr<sdkapi::AsyncImpl> instrument, sdkapi::ReceiveFunc function)
      : instrument_(std::move(instrument)), function_(std::move(function)) {}

  // Reports one value with its labels: the receiving function gets the labels
  // and exactly one observation.
  void Observe(T value, std::span<const attribute::KeyValue> labels = {}) const;

 private:
  std::shared_ptr<sdkapi::AsyncImpl> instrument_;
  sdkapi::ReceiveFunc function_;
};

using Int64ObserverResult = ObserverResult<int64_t>;
using Float64ObserverResult = ObserverResult<double>;

// The result handed to a batch callback.
class BatchObserverResult {
 public:
  explicit BatchObserverResult(sdkapi::ReceiveFunc function) : function_(std::move(function)) {}

  // Reports the observations (made with the instruments' `Observation`) with
  // one set of labels, unchanged.
  void Observe(std::span<const attribute::KeyValue> labels,
               std::span<const sdkapi::Observation> observations) const;

 private:
  sdkapi::ReceiveFunc function_;
};

// The callbacks; an empty function means none.
template <class T>
using ObserverFunc = std::function<void(const Context&, const ObserverResult<T>&)>;
using Int64ObserverFunc = ObserverFunc<int64_t>;
using Float64ObserverFunc = ObserverFunc<double>;
using BatchObserverFunc = std::function<void(const Context&, const BatchObserverResult&)>;

// A new runner holding the callback. Running a runner without a callback does
// nothing.
std::shared_ptr<sdkapi::AsyncSingleRunner> newInt64AsyncRunner(Int64ObserverFunc callback);
std::shared_ptr<sdkapi::AsyncSingleRunner> newFloat64AsyncRunner(Float64ObserverFunc callback);
std::shared_ptr<sdkapi::AsyncBatchRunner> newBatchAsyncRunner(BatchObserverFunc callback);

// The runner of the callback for values of type T.
template <class T>
std::shared_ptr<sdkapi::AsyncSingleRunner> NewAsyncRunner(ObserverFunc<T> callback);

}  // namespace ambrel::metric

#endif  // AMBREL_METRIC_OBSERVER_H_
