/*
 * Checks the raw-word conversions against known bit patterns, then checks that a double view and
 * an integer view of one word see each other's storage.
 */
#include "internal/rawhelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace ambrel::internal {
namespace {

static_assert(std::is_trivially_copyable_v<Int64Ref> && std::is_trivially_copyable_v<Float64Ref>);

TEST(RawHelpers, ScalarsRoundTripBitForBit) {
  EXPECT_EQ(BoolToRaw(true), 1u);
  EXPECT_EQ(BoolToRaw(false), 0u);
  EXPECT_TRUE(RawToBool(2));
  EXPECT_FALSE(RawToBool(0));

  EXPECT_EQ(Int64ToRaw(-1), ~uint64_t{0});
  EXPECT_EQ(RawToInt64(uint64_t{1} << 63), std::numeric_limits<int64_t>::min());

  // The bits are compared because == on doubles cannot tell -0.0 from 0.0 and finds a NaN unequal
  // even to itself.
  EXPECT_EQ(Float64ToRaw(1.0), 4607182418800017408u);
  EXPECT_EQ(Float64ToRaw(-0.0), uint64_t{1} << 63);
  const uint64_t payload_nan = 0x7ff8000000000123u;
  EXPECT_EQ(Float64ToRaw(RawToFloat64(payload_nan)), payload_nan);
}

TEST(RawHelpers, ViewsShareTheWord) {
  uint64_t word = 0;
  Float64Ref f = RawPtrToFloat64Ptr(&word);
  f.Store(2.5);
  EXPECT_EQ(word, Float64ToRaw(2.5));
  EXPECT_EQ(f.LoadAtomic(), 2.5);
  f.StoreAtomic(-1.0);
  EXPECT_EQ(RawToFloat64(word), -1.0);

  Int64Ref i = RawPtrToInt64Ptr(&word);
  i.Store(-7);
  EXPECT_EQ(word, Int64ToRaw(-7));
  EXPECT_EQ(i.LoadAtomic(), -7);
  EXPECT_EQ(i.Raw(), &word);
  // With all 64 bits set, the exponent is all ones and the fraction nonzero, which is a NaN.
  EXPECT_TRUE(std::isnan(RawToFloat64(Int64ToRaw(-1))));
}

}  // namespace
}  // namespace ambrel::internal
