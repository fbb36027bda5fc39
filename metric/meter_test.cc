/*
 * Checks which instrument and which error every constructor gives, first on meters without
 * implementation and then on a meter backed by a mock. A table with one row per constructor
 * reduces each typed record to an instrument address and an error, so a single loop can drive them
 * all. The no-op tests compare that address with the shared no-op instruments. The mock tests
 * capture the descriptor and runner handed over, feed back each combination of instrument and
 * error, and follow recorded values through to the implementation.
 */
#include "metric/meter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "metric/mock_test.h"
#include "metric/sdkapi/noop.h"

namespace ambrel::metric {
namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SaveArg;
using ::testing::StrictMock;

using sdkapi::InstrumentKind;

// Counters add and histograms record, each only values of its own number kind,
// and every record is a type of its own.
template <class R>
concept Adds = requires(const R& r) {
  // The expression is only checked for compiling and is never run, so no instrument is needed
  // here.
  r.Add(Background(), typename R::value_type{});
};
template <class R>
concept Records = requires(const R& r) {
  r.Record(Background(), typename R::value_type{});
};
// These checks run at compile time: a record that gains the wrong method, or two records that
// become aliases of one type, stop the build.
static_assert(Adds<Int64Counter> && !Records<Int64Counter>);
static_assert(Adds<Float64UpDownCounter> && !Records<Float64UpDownCounter>);
static_assert(Records<Float64Histogram> && !Adds<Float64Histogram>);
// Both records take the same value type and differ only in instrument kind, so nothing but a
// separate type keeps them from being mixed up.
static_assert(!std::is_same_v<Int64Counter, Int64UpDownCounter>);
static_assert(!std::is_same_v<Int64CounterObserver, Int64UpDownCounterObserver>);
static_assert(!std::is_same_v<Int64ObserverResult, Float64ObserverResult>);

// What a constructor gave: the record's instrument and the error.
struct Made {
  // Untyped, so that synchronous and asynchronous instruments fit one field. It owns nothing and
  // is only compared, never dereferenced, as the record it came from is gone by then.
  const void* instrument;
  Error err;
};

template <class R>
Made Unpack(const Result<R>& made) {
  // Only the branch chosen for R is instantiated, so a synchronous record needs no AsyncImpl() and
  // an observer no SyncImpl().
  if constexpr (sdkapi::Synchronous(R::kInstrumentKind)) {
    return {made.value.SyncImpl().get(), made.err};
  } else {
    return {made.value.AsyncImpl().get(), made.err};
  }
}

// The bodies are empty because it only matters that a callback is present: an empty one would make
// the meter's observers skip the implementation.
void Int64Callback(const Context&, const Int64ObserverResult&) {}
void Float64Callback(const Context&, const Float64ObserverResult&) {}
void BatchCallback(const Context&, const BatchObserverResult&) {}

using Opts = std::span<const InstrumentOption>;

// One row per instrument constructor: 12 of the meter, 6 of a batch observer.
struct Constructor {
  const char* name;
  // Expected in the descriptor; it also decides which mock method must be called and which no-op
  // instrument is right.
  InstrumentKind ikind;
  number::Kind nkind;
  // True when the runner handed over must be a batch runner, false when it must be a single one;
  // it has no meaning for synchronous rows.
  bool batch;
  // Hides the record type behind one signature; Unpack does the reduction inside each row.
  std::function<Made(const Meter&, std::string_view, Opts)> make;
};

const std::vector<Constructor>& Constructors() {
  using number::Int64Kind, number::Float64Kind;
  using sdkapi::CounterInstrumentKind, sdkapi::UpDownCounterInstrumentKind,
      sdkapi::HistogramInstrumentKind, sdkapi::GaugeObserverInstrumentKind,
      sdkapi::CounterObserverInstrumentKind, sdkapi::UpDownCounterObserverInstrumentKind;
  // Makes a new batch observer, and with it a new runner, on each use. The rows capture this
  // lambda by value because the static table outlives the local variable.
  auto batch = [](const Meter& m) { return m.NewBatchObserver(BatchCallback); };
  // A constructor added to Meter or BatchObserver needs a row here; both the no-op test and the
  // descriptor test then cover it.
  static const std::vector<Constructor> rows = {
      {"NewInt64Counter", CounterInstrumentKind, Int64Kind, false,
       [](const Meter& m, std::string_view n, Opts o) { return Unpack(m.NewInt64Counter(n, o)); }},
      {"NewFloat64Counter", CounterInstrumentKind, Float64Kind, false,
       [](const Meter& m, std::string_view n, Opts o) {
         return Unpack(m.NewFloat64Counter(n, o));
       }},
      {"NewInt64UpDownCounter", UpDownCounterInstrumentKind, Int64Kind, false,
       [](const Meter& m, std::string_view n, Opts o) {
         return Unpack(m.NewInt64UpDownCounter(n, o));
       }},
      {"NewFloat64UpDownCounter", UpDownCounterInstrumentKind, Float64Kind, false,
       [](const Meter& m, std::string_view n, Opts o) {
         return Unpack(m.NewFloat64UpDownCounter(n, o));
       }},
      {"NewInt64Histogram", HistogramInstrumentKind, Int64Kind, false,
       [](const Meter& m, std::string_view n, Opts o) {
         return Unpack(m.NewInt64Histogram(n, o));
       }},
      {"NewFloat64Histogram", HistogramInstrumentKind, Float64Kind, false,
       [](const Meter& m, std::string_view n, Opts o) {
         return Unpack(m.NewFloat64Histogram(n, o));
       }},
      {"NewInt64GaugeObserver", GaugeObserverInstrumentKind, Int64Kind, false,
       [](const Meter& m, std::string_view n, Opts o) {
         return Unpack(m.NewInt64GaugeObserver(n, Int64Callback, o));
       }},
      {"NewFloat64GaugeObserver", GaugeObserverInstrumentKind, Float64Kind, false,
       [](const Meter& m, std::string_view n, Opts o) {
         return Unpack(m.NewFloat64GaugeObserver(n, Float64Callback, o));
       }},
      {"NewInt64CounterObserver", CounterObserverInstrumentKind, Int64Kind, false,
       [](const Meter& m, std::string_view n, Opts o) {
         return Unpack(m.NewInt64CounterObserver(n, Int64Callback, o));
       }},
      {"NewFloat64CounterObserver", CounterObserverInstrumentKind, Float64Kind, false,
       [](const Meter& m, std::string_view n, Opts o) {
         return Unpack(m.NewFloat64CounterObserver(n, Float64Callback, o));
       }},
      {"NewInt64UpDownCounterObserver", UpDownCounterObserverInstrumentKind, Int64Kind, false,
       [](const Meter& m, std::string_view n, Opts o) {
         return Unpack(m.NewInt64UpDownCounterObserver(n, Int64Callback, o));
       }},
      {"NewFloat64UpDownCounterObserver", UpDownCounterObserverInstrumentKind, Float64Kind, false,
       [](const Meter& m, std::string_view n, Opts o) {
         return Unpack(m.NewFloat64UpDownCounterObserver(n, Float64Callback, o));
       }},
      {"BatchObserver::NewInt64GaugeObserver", GaugeObserverInstrumentKind, Int64Kind, true,
       [batch](const Meter& m, std::string_view n, Opts o) {
         return Unpack(batch(m).NewInt64GaugeObserver(n, o));
       }},
      {"BatchObserver::NewFloat64GaugeObserver", GaugeObserverInstrumentKind, Float64Kind, true,
       [batch](const Meter& m, std::string_view n, Opts o) {
         return Unpack(batch(m).NewFloat64GaugeObserver(n, o));
       }},
      {"BatchObserver::NewInt64CounterObserver", CounterObserverInstrumentKind, Int64Kind, true,
       [batch](const Meter& m, std::string_view n, Opts o) {
         return Unpack(batch(m).NewInt64CounterObserver(n, o));
       }},
      {"BatchObserver::NewFloat64CounterObserver", CounterObserverInstrumentKind, Float64Kind, true,
       [batch](const Meter& m, std::string_view n, Opts o) {
         return Unpack(batch(m).NewFloat64CounterObserver(n, o));
       }},
      {"BatchObserver::NewInt64UpDownCounterObserver", UpDownCounterObserverInstrumentKind,
       Int64Kind, true,
       [batch](const Meter& m, std::string_view n, Opts o) {
         return Unpack(batch(m).NewInt64UpDownCounterObserver(n, o));
       }},
      {"BatchObserver::NewFloat64UpDownCounterObserver", UpDownCounterObserverInstrumentKind,
       Float64Kind, true,
       [batch](const Meter& m, std::string_view n, Opts o) {
         return Unpack(batch(m).NewFloat64UpDownCounterObserver(n, o));
       }},
  };
  return rows;
}

// The casts give both arms of the conditional one type. Comparing addresses works only because the
// no-op functions hand out the same instrument on every call.
const void* NoopFor(InstrumentKind k) {
  return sdkapi::Synchronous(k) ? static_cast<const void*>(sdkapi::NewNoopSyncInstrument().get())
                                : static_cast<const void*>(sdkapi::NewNoopAsyncInstrument().get());
}

TEST(NoopMeter, EveryConstructorGivesTheNoopInstrumentWithoutApplyingOptions) {
  const Meter meter = NewNoopMeterProvider()->Meter("receiver", {});
  EXPECT_EQ(meter.MeterImpl(), nullptr);
  EXPECT_EQ(NewNoopMeterProvider(), NewNoopMeterProvider());

  // An option that fails the test as soon as it is applied, which shows that no descriptor is
  // built without an implementation.
  const InstrumentOption never{[](InstrumentConfig&) { ADD_FAILURE() << "option applied"; }};
  // Two meters by 18 rows make 36 constructions. The rows pass real callbacks, so an observer's
  // no-op comes from the absent implementation and not from an empty callback.
  for (const Meter& m : {meter, Meter()}) {
    for (const Constructor& c : Constructors()) {
      SCOPED_TRACE(c.name);
      const Made made = c.make(m, "name", {&never, 1});
      EXPECT_FALSE(made.err);
      EXPECT_EQ(made.instrument, NoopFor(c.ikind));
    }
  }
}

// A no-op instrument drops what is recorded, yet the measurements and observations made from its
// record still carry their number and instrument.
TEST(NoopMeter, RecordingDoesNothingAndValuesKeepTheirWord) {
  const Meter meter = NewNoopMeterProvider()->Meter("", {});
  const attribute::KeyValue labels[] = {attribute::String("k", "v")};
  auto [counter, err] = meter.NewInt64Counter("c");
  ASSERT_FALSE(err);
  counter.Add(Background(), -1, labels);
  meter.NewFloat64Histogram("h").value.Record(Background(), 2.5, labels);
  meter.NewFloat64UpDownCounter("u").value.Add(Background(), -2.5);

  // As a signed 64-bit integer -1 has all bits set, so the raw word must equal ~uint64_t{0}.
  const sdkapi::Measurement m = counter.Measurement(-1);
  EXPECT_EQ(m.Number().AsRaw(), ~uint64_t{0});
  EXPECT_EQ(m.SyncImpl(), sdkapi::NewNoopSyncInstrument());
  meter.RecordBatch(Background(), labels, {&m, 1});

  // 0.5 is exact in binary floating point, so plain equality is enough.
  const sdkapi::Observation o =
      meter.NewFloat64GaugeObserver("g", Float64Callback).value.Observation(0.5);
  EXPECT_EQ(o.Number().AsFloat64(), 0.5);
  EXPECT_EQ(o.AsyncImpl(), sdkapi::NewNoopAsyncInstrument());
}

// A record is usable without any meter: it falls back to the no-op instrument by itself, which is
// what lets the code under test return a plain R().
TEST(InstrumentRecords, DefaultConstructedHoldTheNoopInstrument) {
  const Int64Counter counter;
  EXPECT_EQ(counter.SyncImpl(), sdkapi::NewNoopSyncInstrument());
  counter.Add(Background(), 1);
  EXPECT_EQ(counter.Measurement(3).SyncImpl(), sdkapi::NewNoopSyncInstrument());
  Float64Histogram().Record(Background(), 1.0);
  EXPECT_EQ(Int64UpDownCounterObserver().AsyncImpl(), sdkapi::NewNoopAsyncInstrument());
  // The measurement or observation takes over the record's fallback instrument, so it never
  // carries a null one.
  EXPECT_EQ(Float64CounterObserver().Observation(1).AsyncImpl(), sdkapi::NewNoopAsyncInstrument());
  // So does a record handed a null instrument.
  EXPECT_EQ(Int64Counter(nullptr).SyncImpl(), sdkapi::NewNoopSyncInstrument());
  EXPECT_EQ(Int64GaugeObserver(nullptr).AsyncImpl(), sdkapi::NewNoopAsyncInstrument());
}

class MeterWithImpl : public ::testing::Test {
 protected:
  // Strict, so a call that no test expected is a failure. That is how a test proves that the
  // implementation was not asked.
  std::shared_ptr<StrictMock<MockMeterImpl>> impl_ = std::make_shared<StrictMock<MockMeterImpl>>();
  // Initialized from impl_, so it must stay declared after it.
  Meter meter_{impl_};
  // Ordinary mocks that stand for the implementation's instruments; most tests need only their
  // addresses.
  std::shared_ptr<MockSyncImpl> sync_ = std::make_shared<MockSyncImpl>();
  std::shared_ptr<MockAsyncImpl> async_ = std::make_shared<MockAsyncImpl>();
};

TEST_F(MeterWithImpl, ConstructorsHandTheImplementationTheirDescriptor) {
  // The description is given twice to show that the later option wins while the unit between them
  // is kept.
  const InstrumentOption opts[] = {WithDescription("first"), WithUnit("ms"),
                                   WithDescription("what it counts")};
  const struct {
    const char* name;
    Opts opts;
    const char* description;
    // Without options both texts must be empty, as in the first use; the second one expects "what
    // it counts" and "ms".
    const char* unit;
  } uses[] = {{"", {}, "", ""}, {"postgresql.commits", opts, "what it counts", "ms"}};

  for (const Constructor& c : Constructors()) {
    for (const auto& use : uses) {
      SCOPED_TRACE(std::string(c.name) + " " + use.name);
      // Both variables are new in each round, so nothing saved by an earlier constructor can
      // satisfy the checks below.
      sdkapi::Descriptor got;
      std::shared_ptr<sdkapi::AsyncRunner> runner;
      const void* instrument;
      if (sdkapi::Synchronous(c.ikind)) {
        EXPECT_CALL(*impl_, NewSyncInstrument(_))
            .WillOnce(
                DoAll(SaveArg<0>(&got), Return(Result<std::shared_ptr<sdkapi::SyncImpl>>(sync_))));
        // The mock's address is taken as an untyped pointer and the record's through the interface
        // type, so the later comparison needs the interface to begin at the start of the mock.
        instrument = sync_.get();
      } else {
        EXPECT_CALL(*impl_, NewAsyncInstrument(_, _))
            .WillOnce(DoAll(SaveArg<0>(&got), SaveArg<1>(&runner),
                            Return(Result<std::shared_ptr<sdkapi::AsyncImpl>>(async_))));
        instrument = async_.get();
      }
      // The expectation is verified and cleared right after the call, while got and runner, which
      // its actions point to, are still alive. A call that never came is thus also reported under
      // this row's name.
      const Made made = c.make(meter_, use.name, use.opts);
      ::testing::Mock::VerifyAndClearExpectations(impl_.get());
      EXPECT_FALSE(made.err);
      EXPECT_EQ(made.instrument, instrument);
      EXPECT_EQ(got.Name(), use.name);
      EXPECT_EQ(got.InstrumentKind(), c.ikind);
      EXPECT_EQ(got.NumberKind(), c.nkind);
      EXPECT_EQ(got.Description(), use.description);
      EXPECT_EQ(got.Unit(), use.unit);
      if (!sdkapi::Synchronous(c.ikind)) {
        ASSERT_NE(runner, nullptr);
        // One of the two casts must succeed and the other fail: a batch row gives an
        // AsyncBatchRunner, any other observer row an AsyncSingleRunner.
        EXPECT_EQ(dynamic_cast<sdkapi::AsyncBatchRunner*>(runner.get()) != nullptr, c.batch);
        EXPECT_EQ(dynamic_cast<sdkapi::AsyncSingleRunner*>(runner.get()) != nullptr, !c.batch);
      }
    }
  }
}

// Runs the four combinations of instrument and error through a synchronous constructor, a meter
// observer and a batch observer, which must all treat them alike.
TEST_F(MeterWithImpl, WhatTheImplementationGivesIsCheckedTheSameWayForBothSorts) {
  const Error boom = errors::New("boom");
  const struct {
    const char* name;
    bool instrument;  // the implementation gives one
    Error err;        // and this error
    // Follows the instrument alone: an error beside a given instrument does not replace it with
    // the no-op one.
    bool want_impl;   // the record holds the implementation's instrument (else the no-op one)
    // Differs from err only in the last case, where neither was given and the meter supplies its
    // own error.
    Error want_err;
  } cases[] = {
      {"instrument", true, {}, true, {}},
      {"instrument and error", true, boom, true, boom},
      {"error", false, boom, false, boom},
      {"nothing", false, {}, false, ErrSDKReturnedNilImpl()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_CALL(*impl_, NewSyncInstrument(_))
        .WillOnce(Return(
            Result<std::shared_ptr<sdkapi::SyncImpl>>(c.instrument ? sync_ : nullptr, c.err)));
    auto [counter, sync_err] = meter_.NewFloat64Counter("c");
    EXPECT_EQ(counter.SyncImpl(), c.want_impl ? sync_ : sdkapi::NewNoopSyncInstrument());
    EXPECT_EQ(sync_err, c.want_err);

    // Two calls are expected, one for the gauge made by the meter and one for the counter made by
    // the batch observer.
    EXPECT_CALL(*impl_, NewAsyncInstrument(_, _))
        .Times(2)
        .WillRepeatedly(Return(
            Result<std::shared_ptr<sdkapi::AsyncImpl>>(c.instrument ? async_ : nullptr, c.err)));
    auto [gauge, async_err] = meter_.NewInt64GaugeObserver("g", Int64Callback);
    EXPECT_EQ(gauge.AsyncImpl(), c.want_impl ? async_ : sdkapi::NewNoopAsyncInstrument());
    EXPECT_EQ(async_err, c.want_err);
    auto [batched, batch_err] = meter_.NewBatchObserver(BatchCallback).NewInt64CounterObserver("b");
    EXPECT_EQ(batched.AsyncImpl(), c.want_impl ? async_ : sdkapi::NewNoopAsyncInstrument());
    EXPECT_EQ(batch_err, c.want_err);
    ::testing::Mock::VerifyAndClearExpectations(impl_.get());
  }
  EXPECT_EQ(ErrSDKReturnedNilImpl().message(), "SDK returned a nil implementation");
}

TEST_F(MeterWithImpl, ObserverWithoutCallbackDoesNotAskTheImplementation) {
  // The strict mock fails on any call.
  auto [gauge, err] = meter_.NewInt64GaugeObserver("g", nullptr);
  EXPECT_FALSE(err);
  EXPECT_EQ(gauge.AsyncImpl(), sdkapi::NewNoopAsyncInstrument());
  EXPECT_EQ(meter_.NewFloat64UpDownCounterObserver("u", nullptr).value.AsyncImpl(),
            sdkapi::NewNoopAsyncInstrument());

  // A default batch observer has no runner at all.
  auto [batched, batch_err] = BatchObserver().NewFloat64GaugeObserver("b");
  // Its meter has no implementation either, so there is nothing that could report an error.
  EXPECT_FALSE(batch_err);
  EXPECT_EQ(batched.AsyncImpl(), sdkapi::NewNoopAsyncInstrument());
}

TEST_F(MeterWithImpl, OneBatchObserverGivesEveryInstrumentTheSameRunner) {
  std::vector<std::shared_ptr<sdkapi::AsyncRunner>> runners;
  // Collects the runner of each call instead of setting it beforehand, since only their identity
  // matters.
  EXPECT_CALL(*impl_, NewAsyncInstrument(_, _))
      .Times(2)
      .WillRepeatedly([&](sdkapi::Descriptor, std::shared_ptr<sdkapi::AsyncRunner> r) {
        runners.push_back(r);
        return Result<std::shared_ptr<sdkapi::AsyncImpl>>(async_);
      });
  const BatchObserver batch = meter_.NewBatchObserver(nullptr);  // made even without a callback
  // A gauge of integers and a counter of floats, so the sharing is shown across both instrument
  // kinds and number kinds.
  EXPECT_FALSE(batch.NewInt64GaugeObserver("a").err);
  EXPECT_FALSE(batch.NewFloat64CounterObserver("b").err);
  ASSERT_EQ(runners.size(), 2u);
  // Shared pointers compare by address, so this demands the very same runner and not merely an
  // equal one.
  EXPECT_EQ(runners[0], runners[1]);

  // Running the runner of an absent callback does nothing.
  auto* runner = dynamic_cast<sdkapi::AsyncBatchRunner*>(runners[0].get());
  // Stops the test here on a null pointer, which the next line would dereference.
  ASSERT_NE(runner, nullptr);
  runner->Run(Background(), [](auto, auto) { ADD_FAILURE() << "nothing to receive"; });
}

// Covers both ways of recording: a record's Add goes straight to its instrument, while RecordBatch
// goes to the meter's implementation.
TEST_F(MeterWithImpl, RecordingGoesToTheImplementationUnchanged) {
  EXPECT_CALL(*impl_, NewSyncInstrument(_))
      .WillOnce(Return(Result<std::shared_ptr<sdkapi::SyncImpl>>(sync_)));
  auto [counter, err] = meter_.NewInt64Counter("c");
  ASSERT_FALSE(err);

  static const ContextKey<int> key{"k"};
  // The value under this key marks the context, so the mocks can tell that the caller's own
  // context arrived.
  const Context ctx = Background().WithValue(key, 1);
  const attribute::KeyValue labels[] = {attribute::String("k", "v")};
  // No sign check: -1 reaches the implementation as the word of all ones.
  EXPECT_CALL(*sync_, RecordOne(_, number::NewNumberFromRaw(~uint64_t{0}), _))
      .WillOnce([&](const Context& c, number::Number, std::span<const attribute::KeyValue> l) {
        EXPECT_EQ(c.Value(key), ctx.Value(key));
        // Compares addresses: the labels must be the caller's array, not a copy of it.
        EXPECT_EQ(l.data(), labels);
      });
  counter.Add(ctx, -1, labels);

  // Two different values, 4 and 5, on one counter, so that a lost or reordered measurement would
  // show.
  const sdkapi::Measurement measurements[] = {counter.Measurement(4), counter.Measurement(5)};
  EXPECT_CALL(*impl_, RecordBatch(_, _, _))
      .WillOnce([&](const Context& c, std::span<const attribute::KeyValue> l,
                    std::span<const sdkapi::Measurement> m) {
        EXPECT_EQ(c.Value(key), ctx.Value(key));
        EXPECT_EQ(l.data(), labels);
        // Leaves only this lambda on failure, which is enough to keep m[1] below from reading past
        // the end.
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m.data(), measurements);
        EXPECT_EQ(m[0].SyncImpl(), sync_);
        EXPECT_EQ(m[1].Number().AsInt64(), 5);
      });
  meter_.RecordBatch(ctx, labels, measurements);
}

}  // namespace
}  // namespace ambrel::metric
