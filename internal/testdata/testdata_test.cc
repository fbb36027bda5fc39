/*
 * Pins the fixtures to exact values, so that a changed time or string shows up here first.
 */
#include "internal/testdata/testdata.h"

#include <gtest/gtest.h>

namespace ambrel::testdata {
namespace {

TEST(TestDataTest, Timestamps) {
  // 20:26:12 UTC on 11 February 2020 is 1581452772 seconds after the Unix epoch; nine more digits
  // hold the nanoseconds, here 321.
  EXPECT_EQ(static_cast<uint64_t>(TestMetricStartTimestamp), 1581452772000000321u);
  EXPECT_EQ(static_cast<uint64_t>(TestMetricExemplarTimestamp), 1581452773000000123u);
  EXPECT_EQ(static_cast<uint64_t>(TestMetricTimestamp), 1581452773000000789u);
  EXPECT_EQ(TestSpanStartTimestamp, TestMetricStartTimestamp);
  EXPECT_EQ(TestSpanEventTimestamp, TestMetricExemplarTimestamp);
  EXPECT_EQ(TestSpanEndTimestamp, TestMetricTimestamp);
  EXPECT_EQ(TestLogTimestamp, TestMetricTimestamp);
}

TEST(TestDataTest, AttributeMapsAreFreshEachCall) {
  pdata::AttributeMap a = resourceAttributes1();
  // Overwriting the entry in one map must not show in the next map that the same function returns.
  a.UpsertString("resource-attr", "changed");
  pdata::AttributeMap b = resourceAttributes1();
  ASSERT_EQ(b.Len(), 1);
  EXPECT_EQ(b.Get("resource-attr").first.StringVal(), "resource-attr-val-1");
  EXPECT_EQ(resourceAttributes2().Get("resource-attr").first.StringVal(), "resource-attr-val-2");
  EXPECT_EQ(metricAttachment().Get("exemplar-attachment").first.StringVal(),
            "exemplar-attachment-value");
}

}  // namespace
}  // namespace ambrel::testdata
