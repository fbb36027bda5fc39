/*
 * Follows observations from a callback to the receiving function, first through the results alone
 * and then through runners. Received stands at the far end and records each call as one entry in
 * two parallel lists, so an index names the same call in both. Missing callbacks and missing
 * receiving functions are covered as well and must have no effect.
 */
#include "metric/observer.h"

#include <gtest/gtest.h>

#include <vector>

#include "metric/mock_test.h"

namespace ambrel::metric {
namespace {

// What a receiving function was handed, call by call.
struct Received {
  std::vector<std::vector<std::string>> labels;
  std::vector<std::vector<sdkapi::Observation>> observations;

  sdkapi::ReceiveFunc Func() {
    // The lambda holds a pointer to this object, so the object must stay alive and in place while
    // the function can still be called.
    return [this](std::span<const attribute::KeyValue> l, std::span<const sdkapi::Observation> o) {
      std::vector<std::string> keys;
      for (const auto& kv : l) keys.push_back(kv.Key.str());
      labels.push_back(keys);
      // Copies the observations, since the span may refer to storage that is gone once the call
      // returns.
      observations.emplace_back(o.begin(), o.end());
    };
  }
};

TEST(ObserverResult, ObservePassesExactlyOneObservation) {
  auto instrument = std::make_shared<MockAsyncImpl>();
  Received got;
  const Int64ObserverResult ints(instrument, got.Func());
  // No labels are passed, so the default empty span should reach the receiver.
  ints.Observe(-1);
  const attribute::KeyValue labels[] = {attribute::String("a", "1"), attribute::Int64("b", 2)};
  Float64ObserverResult(instrument, got.Func()).Observe(0.5, labels);

  // Stops the test here on a wrong count, as the indexing below would otherwise run past the end.
  ASSERT_EQ(got.observations.size(), 2u);
  EXPECT_TRUE(got.labels[0].empty());
  ASSERT_EQ(got.observations[0].size(), 1u);
  EXPECT_EQ(got.observations[0][0].AsyncImpl(), instrument);
  // The integer -1 must arrive as its own word, all bits set, and not converted to a double.
  EXPECT_EQ(got.observations[0][0].Number().AsRaw(), ~uint64_t{0});
  EXPECT_EQ(got.labels[1], (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(got.observations[1].size(), 1u);
  EXPECT_EQ(got.observations[1][0].Number().AsFloat64(), 0.5);

  // Without a receiving function there is nowhere to report to.
  Int64ObserverResult(instrument, nullptr).Observe(1);
}

TEST(BatchObserverResult, ObservePassesTheObservationsUnchanged) {
  const attribute::KeyValue labels[] = {attribute::String("a", "1")};
  const sdkapi::Observation observations[] = {
      sdkapi::NewObservation(nullptr, number::NewInt64Number(1)),
      sdkapi::NewObservation(nullptr, number::NewInt64Number(2))};
  int calls = 0;
  const BatchObserverResult result(
      [&](std::span<const attribute::KeyValue> l, std::span<const sdkapi::Observation> o) {
        ++calls;
        // Equal addresses show that the caller's arrays are passed on without a copy.
        EXPECT_EQ(l.data(), labels);
        EXPECT_EQ(l.size(), 1u);
        EXPECT_EQ(o.data(), observations);
        EXPECT_EQ(o.size(), 2u);
      });
  result.Observe(labels, observations);
  EXPECT_EQ(calls, 1);
  BatchObserverResult(nullptr).Observe(labels, observations);
}

TEST(Runners, RunTheirCallbackWithAResultOfTheInstrumentAndFunction) {
  auto instrument = std::make_shared<MockAsyncImpl>();
  // Static storage lets the lambdas below use the key without capturing it.
  static const ContextKey<int> key{"k"};
  const Context ctx = Background().WithValue(key, 5);
  Received got;

  auto ints = newInt64AsyncRunner([](const Context& c, const Int64ObserverResult& r) {
    EXPECT_EQ(*c.Value(key), 5);
    // Two calls of Observe in one run become two separate entries, so the three runs give four
    // entries: 7, 8, 1.5 and 9.
    r.Observe(7);
    r.Observe(8);
  });
  ints->Run(ctx, instrument, got.Func());
  auto floats =
      newFloat64AsyncRunner([](const Context&, const Float64ObserverResult& r) { r.Observe(1.5); });
  floats->Run(ctx, instrument, got.Func());
  auto batch = newBatchAsyncRunner([](const Context& c, const BatchObserverResult& r) {
    EXPECT_EQ(*c.Value(key), 5);
    // This array ends with the callback; the 9 checked below comes from the copy made by the
    // receiver.
    const sdkapi::Observation o[] = {sdkapi::NewObservation(nullptr, number::NewInt64Number(9))};
    r.Observe({}, o);
  });
  batch->Run(ctx, got.Func());

  ASSERT_EQ(got.observations.size(), 4u);
  EXPECT_EQ(got.observations[0][0].Number().AsInt64(), 7);
  EXPECT_EQ(got.observations[1][0].Number().AsInt64(), 8);
  EXPECT_EQ(got.observations[1][0].AsyncImpl(), instrument);
  EXPECT_EQ(got.observations[2][0].Number().AsFloat64(), 1.5);
  EXPECT_EQ(got.observations[3][0].Number().AsInt64(), 9);
}

TEST(Runners, WithoutACallbackDoNothing) {
  Received got;
  // A receiving function is supplied, so an empty record shows that the missing callback alone
  // stops the run.
  newInt64AsyncRunner(nullptr)->Run(Background(), nullptr, got.Func());
  newFloat64AsyncRunner(nullptr)->Run(Background(), nullptr, got.Func());
  newBatchAsyncRunner(nullptr)->Run(Background(), got.Func());
  EXPECT_TRUE(got.observations.empty());
}

}  // namespace
}  // namespace ambrel::metric
