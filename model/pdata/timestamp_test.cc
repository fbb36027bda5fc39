/*
 * Checks that Timestamp and nanosecond time points convert into each other bit for bit and that
 * the UTC text is right, with values on both sides of the epoch and at both ends of the signed
 * range.
 */
#include "model/pdata/timestamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace ambrel::pdata {
namespace {

using std::chrono::nanoseconds;
using std::chrono::sys_time;

sys_time<nanoseconds> At(int64_t ns) { return sys_time<nanoseconds>(nanoseconds(ns)); }

TEST(TimestampTest, FromTime) {
  EXPECT_EQ(static_cast<uint64_t>(NewTimestampFromTime(At(0))), 0u);
  EXPECT_EQ(static_cast<uint64_t>(NewTimestampFromTime(At(1'500'000'000))), 1'500'000'000u);
  EXPECT_EQ(static_cast<uint64_t>(NewTimestampFromTime(At(-1))), UINT64_MAX)
      << "1 ns before the epoch";
  EXPECT_EQ(Timestamp(UINT64_MAX).AsTime(), At(-1));
  static_assert(NewTimestampFromTime(std::chrono::system_clock::time_point{}) == Timestamp(0));
}

TEST(TimestampTest, AsTimeRoundTrips) {
  // INT64_MAX and the value after it straddle the place where the sign flips: 2^63 reads as
  // INT64_MIN nanoseconds and must come back as 2^63.
  for (uint64_t v : {uint64_t{0}, uint64_t{1}, uint64_t{1'500'000'000}, uint64_t{INT64_MAX},
                     uint64_t{INT64_MAX} + 1, UINT64_MAX, uint64_t{1'581'452'772'000'000'321}}) {
    EXPECT_EQ(NewTimestampFromTime(Timestamp(v).AsTime()), Timestamp(v)) << v;
  }
}

TEST(TimestampTest, String) {
  struct Case {
    int64_t ns;
    std::string text;
  };
  // Values before the epoch need rounding down: -1 splits into second -1 and fraction 999999999,
  // the last second of 1969. Rounding toward zero would give second 0 instead.
  const Case cases[] = {
      {0, "1970-01-01 00:00:00 +0000 UTC"},
      {1'500'000'000, "1970-01-01 00:00:01.5 +0000 UTC"},
      {1, "1970-01-01 00:00:00.000000001 +0000 UTC"},
      {-1, "1969-12-31 23:59:59.999999999 +0000 UTC"},
      {1'581'452'772'000'000'321, "2020-02-11 20:26:12.000000321 +0000 UTC"},
      {1'581'452'773'120'000'000, "2020-02-11 20:26:13.12 +0000 UTC"},
      {INT64_MAX, "2262-04-11 23:47:16.854775807 +0000 UTC"},
      {INT64_MIN, "1677-09-21 00:12:43.145224192 +0000 UTC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Timestamp(static_cast<uint64_t>(c.ns)).String(), c.text) << c.ns;
  }
}

}  // namespace
}  // namespace ambrel::pdata
