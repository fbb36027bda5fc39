/*
 * Checks the name and the six properties of each instrument kind against one table, together with
 * a value just past either end of the named range.
 */
#include "metric/sdkapi/instrumentkind.h"

#include <gtest/gtest.h>

namespace ambrel::sdkapi {
namespace {

TEST(InstrumentKind, NamesAndProperties) {
  // In each row asynchronous is the opposite of synchronous and grouping the opposite of adding;
  // precomputed_sum holds where adding and asynchronous both do, as in rows 4 and 5.
  const struct {
    int8_t kind;
    const char* name;
    bool synchronous, asynchronous, adding, grouping, monotonic, precomputed_sum;
  } cases[] = {
      {0, "HistogramInstrumentKind", true, false, false, true, false, false},
      {1, "GaugeObserverInstrumentKind", false, true, false, true, false, false},
      {2, "CounterInstrumentKind", true, false, true, false, true, false},
      {3, "UpDownCounterInstrumentKind", true, false, true, false, false, false},
      {4, "CounterObserverInstrumentKind", false, true, true, false, true, true},
      {5, "UpDownCounterObserverInstrumentKind", false, true, true, false, false, true},
      {6, "InstrumentKind(6)", false, true, false, true, false, false},
      {-1, "InstrumentKind(-1)", false, true, false, true, false, false},
  };
  for (const auto& c : cases) {
    // Adds the expected name to a failure message, since the checks are the same for each row.
    SCOPED_TRACE(c.name);
    const InstrumentKind k{c.kind};
    EXPECT_EQ(String(k), c.name);
    EXPECT_EQ(Synchronous(k), c.synchronous);
    EXPECT_EQ(Asynchronous(k), c.asynchronous);
    EXPECT_EQ(Adding(k), c.adding);
    EXPECT_EQ(Grouping(k), c.grouping);
    EXPECT_EQ(Monotonic(k), c.monotonic);
    EXPECT_EQ(PrecomputedSum(k), c.precomputed_sum);
  }
}

}  // namespace
}  // namespace ambrel::sdkapi
