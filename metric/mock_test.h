// gmock doubles of an implementation behind the metric API, for the tests.
#ifndef AMBREL_METRIC_MOCK_TEST_H_
#define AMBREL_METRIC_MOCK_TEST_H_

#include <gmock/gmock.h>

#include "metric/sdkapi/sdkapi.h"

namespace ambrel::metric {

// How it treats unexpected calls is decided where it is created, for example by wrapping it in
// StrictMock.
class MockMeterImpl : public sdkapi::MeterImpl {
 public:
  // With override, a signature that no longer matches the interface stops the build.
  MOCK_METHOD(Result<std::shared_ptr<sdkapi::AsyncImpl>>, NewAsyncInstrument,
              (sdkapi::Descriptor, std::shared_ptr<sdkapi::AsyncRunner>), (override));
  MOCK_METHOD(Result<std::shared_ptr<sdkapi::SyncImpl>>, NewSyncInstrument, (sdkapi::Descriptor),
              (override));
  // The spans view the caller's arrays, so an action may read them during the call but must not
  // keep them longer.
  MOCK_METHOD(void, RecordBatch,
              (const Context&, std::span<const attribute::KeyValue>,
               std::span<const sdkapi::Measurement>),
              (override));
};

class MockSyncImpl : public sdkapi::SyncImpl {
 public:
  // The const must be repeated here, or the override would not match.
  MOCK_METHOD(sdkapi::Descriptor, Descriptor, (), (const, override));
  MOCK_METHOD(std::shared_ptr<void>, Implementation, (), (const, override));
  MOCK_METHOD(void, RecordOne,
              (const Context&, number::Number, std::span<const attribute::KeyValue>), (override));
};

// Has no recording method: asynchronous values come from running the runner.
class MockAsyncImpl : public sdkapi::AsyncImpl {
 public:
  MOCK_METHOD(sdkapi::Descriptor, Descriptor, (), (const, override));
  MOCK_METHOD(std::shared_ptr<void>, Implementation, (), (const, override));
};

}  // namespace ambrel::metric

#endif  // AMBREL_METRIC_MOCK_TEST_H_
