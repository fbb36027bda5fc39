/*
 * Checks that descriptors, no-op instruments, measurements and observations hand back what they
 * were built from. ExpectZero spells out the zero descriptor, which the descriptor test and the
 * no-op test share. Instruments are compared by pointer, and numbers by their raw 64-bit word.
 */
#include "metric/sdkapi/sdkapi.h"

#include <gtest/gtest.h>

#include "metric/sdkapi/noop.h"

namespace ambrel::sdkapi {
namespace {

void ExpectZero(const Descriptor& d) {
  EXPECT_EQ(d.Name(), "");
  EXPECT_EQ(d.InstrumentKind(), HistogramInstrumentKind);
  EXPECT_EQ(d.NumberKind(), number::Int64Kind);
  EXPECT_EQ(d.Description(), "");
  EXPECT_EQ(d.Unit(), "");
}

TEST(Descriptor, KeepsItsFieldsAsGiven) {
  ExpectZero(Descriptor());
  const Descriptor d = NewDescriptor("requests", CounterObserverInstrumentKind, number::Float64Kind,
                                     "all of them", "1");
  EXPECT_EQ(d.Name(), "requests");
  EXPECT_EQ(d.InstrumentKind(), CounterObserverInstrumentKind);
  EXPECT_EQ(d.NumberKind(), number::Float64Kind);
  EXPECT_EQ(d.Description(), "all of them");
  EXPECT_EQ(d.Unit(), "1");
  // Giving the zero values explicitly must equal the default descriptor, so Histogram and Int64
  // are the zero kinds.
  ExpectZero(NewDescriptor("", HistogramInstrumentKind, number::Int64Kind, "", ""));
}

TEST(NoopInstruments, HaveTheZeroDescriptorAndNoImplementation) {
  const std::shared_ptr<SyncImpl>& sync = NewNoopSyncInstrument();
  const std::shared_ptr<AsyncImpl>& async = NewNoopAsyncInstrument();
  ASSERT_NE(sync, nullptr);
  ASSERT_NE(async, nullptr);
  // Equal shared pointers mean that a second call gives the same instance, not a new one.
  EXPECT_EQ(sync, NewNoopSyncInstrument());
  EXPECT_EQ(async, NewNoopAsyncInstrument());
  ExpectZero(sync->Descriptor());
  ExpectZero(async->Descriptor());
  EXPECT_EQ(sync->Implementation(), nullptr);
  EXPECT_EQ(async->Implementation(), nullptr);
  const attribute::KeyValue labels[] = {attribute::String("k", "v")};
  sync->RecordOne(Background(), number::NewInt64Number(1), labels);
}

TEST(MeasurementAndObservation, KeepTheWordAndTheVeryInstrument) {
  // A NaN is unequal to itself, so the payload 0xabc is checked through AsRaw.
  const number::Number nan_payload = number::NewNumberFromRaw(0x7ff8000000000abcu);
  const Measurement m = NewMeasurement(NewNoopSyncInstrument(), nan_payload);
  EXPECT_EQ(m.Number().AsRaw(), 0x7ff8000000000abcu);
  EXPECT_EQ(m.SyncImpl(), NewNoopSyncInstrument());

  const Observation o = NewObservation(NewNoopAsyncInstrument(), number::NewInt64Number(-1));
  // -1 in two's complement has all 64 bits set.
  EXPECT_EQ(o.Number().AsRaw(), ~uint64_t{0});
  EXPECT_EQ(o.AsyncImpl(), NewNoopAsyncInstrument());

  EXPECT_EQ(Measurement().SyncImpl(), nullptr);
  EXPECT_EQ(Observation().Number().AsRaw(), 0u);
}

}  // namespace
}  // namespace ambrel::sdkapi
