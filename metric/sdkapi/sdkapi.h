// The contract between the metric instrument API and an implementation that
// records metrics.
//
// An implementation provides a `MeterImpl`, which makes its own synchronous
// (`SyncImpl`) and asynchronous (`AsyncImpl`) instruments from descriptors.
// The API hands it, with every asynchronous instrument, the runner of the
// instrument's callback: an `AsyncSingleRunner` for an instrument with its own
// callback, an `AsyncBatchRunner` shared by the instruments of one batch
// observer. The implementation tells the two apart with dynamic_cast and runs
// them when it wants values, with a function that receives the observations.
#ifndef AMBREL_METRIC_SDKAPI_SDKAPI_H_
#define AMBREL_METRIC_SDKAPI_SDKAPI_H_

#include <functional>
#include <memory>
#include <span>

#include "attribute/key.h"
#include "metric/number/number.h"
#include "metric/sdkapi/descriptor.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"

namespace ambrel::sdkapi {

class SyncImpl;
class AsyncImpl;

// One value for one synchronous instrument, for a batch recording.
class Measurement {
 public:
  Measurement() = default;

  const std::shared_ptr<sdkapi::SyncImpl>& SyncImpl() const noexcept { return instrument_; }
  number::Number Number() const noexcept { return number_; }

 private:
  friend Measurement NewMeasurement(std::shared_ptr<sdkapi::SyncImpl> instrument, number::Number n);

  number::Number number_;
  std::shared_ptr<sdkapi::SyncImpl> instrument_;
};

// One value for one asynchronous instrument, reported by an observer callback.
class Observation {
 public:
  Observation() = default;

  const std::shared_ptr<sdkapi::AsyncImpl>& AsyncImpl() const noexcept { return instrument_; }
  number::Number Number() const noexcept { return number_; }

 private:
  friend Observation NewObservation(std::shared_ptr<sdkapi::AsyncImpl> instrument,
                                    number::Number n);

  number::Number number_;
  std::shared_ptr<sdkapi::AsyncImpl> instrument_;
};

// The instrument first, the number second.
Measurement NewMeasurement(std::shared_ptr<SyncImpl> instrument, number::Number n);
Observation NewObservation(std::shared_ptr<AsyncImpl> instrument, number::Number n);

// Where a running callback's observations go: the labels and the observations
// made with them. Supplied by the implementation each time it runs a runner.
using ReceiveFunc = std::function<void(std::span<const attribute::KeyValue> labels,
                                       std::span<const Observation> observations)>;

// An implementation's synchronous instrument.
class SyncImpl {
 public:
  virtual ~SyncImpl() = default;
  virtual sdkapi::Descriptor Descriptor() const = 0;
  // The implementation's own instrument object, or null.
  virtual std::shared_ptr<void> Implementation() const = 0;
  // Records one value with its labels.
  virtual void RecordOne(const Context& ctx, number::Number n,
                         std::span<const attribute::KeyValue> labels) = 0;
};

// An implementation's asynchronous instrument.
class AsyncImpl {
 public:
  virtual ~AsyncImpl() = default;
  virtual sdkapi::Descriptor Descriptor() const = 0;
  // The implementation's own instrument object, or null.
  virtual std::shared_ptr<void> Implementation() const = 0;
};

// What runs an asynchronous instrument's callback; an `AsyncSingleRunner` or
// an `AsyncBatchRunner`.
class AsyncRunner {
 public:
  virtual ~AsyncRunner() = default;
};

// The runner of one instrument's own callback.
class AsyncSingleRunner : public AsyncRunner {
 public:
  // Runs the callback to observe `instrument`, sending what it observes to `function`.
  virtual void Run(const Context& ctx, std::shared_ptr<AsyncImpl> instrument,
                   ReceiveFunc function) = 0;
};

// The runner of a batch callback that observes several instruments at once.
class AsyncBatchRunner : public AsyncRunner {
 public:
  // Runs the callback, sending what it observes to `function`.
  virtual void Run(const Context& ctx, ReceiveFunc function) = 0;
};

// An implementation that records metrics.
class MeterImpl {
 public:
  virtual ~MeterImpl() = default;
  // An instrument for `descriptor` whose values `runner` observes; the result
  // may hold an instrument, an error or both.
  virtual Result<std::shared_ptr<AsyncImpl>> NewAsyncInstrument(
      sdkapi::Descriptor descriptor, std::shared_ptr<AsyncRunner> runner) = 0;
  // An instrument for `descriptor`; the result may hold an instrument, an
  // error or both.
  virtual Result<std::shared_ptr<SyncImpl>> NewSyncInstrument(sdkapi::Descriptor descriptor) = 0;
  // Records several values with one set of labels.
  virtual void RecordBatch(const Context& ctx, std::span<const attribute::KeyValue> labels,
                           std::span<const Measurement> measurements) = 0;
};

}  // namespace ambrel::sdkapi

#endif  // AMBREL_METRIC_SDKAPI_SDKAPI_H_
