/*
 * Checks defaults, option order and the skipping of empty options.
 */
#include "metric/config.h"

#include <gtest/gtest.h>

namespace ambrel::metric {
namespace {

TEST(NewInstrumentConfig, AppliesTheOptionsInOrder) {
  const InstrumentConfig empty = NewInstrumentConfig({});
  EXPECT_EQ(empty.Description(), "");
  EXPECT_EQ(empty.Unit(), "");

  // The empty option in the middle must neither throw nor stop the later ones; the second
  // description then replaces the first, while the unit survives.
  const InstrumentOption opts[] = {WithDescription("first"), WithUnit("By"), InstrumentOption{},
                                   WithDescription("second")};
  const InstrumentConfig cfg = NewInstrumentConfig(opts);
  EXPECT_EQ(cfg.Description(), "second");
  EXPECT_EQ(cfg.Unit(), "By");

  const MeterConfig meter;
  EXPECT_EQ(meter.InstrumentationVersion(), "");
  EXPECT_EQ(meter.SchemaURL(), "");
}

}  // namespace
}  // namespace ambrel::metric
