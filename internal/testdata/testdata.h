// Fixed attribute maps and points in time for building test data of metrics,
// traces and logs.
#ifndef AMBREL_INTERNAL_TESTDATA_TESTDATA_H_
#define AMBREL_INTERNAL_TESTDATA_TESTDATA_H_

#include <chrono>

#include "model/pdata/attribute_map.h"
#include "model/pdata/timestamp.h"

namespace ambrel::testdata {

using Time = std::chrono::sys_time<std::chrono::nanoseconds>;

namespace internal {
// The time of day on 11 February 2020, UTC.
constexpr Time At(int h, int min, int s, int ns) {
  return std::chrono::sys_days{std::chrono::year{2020} / std::chrono::February / 11} +
         std::chrono::hours{h} + std::chrono::minutes{min} + std::chrono::seconds{s} +
         std::chrono::nanoseconds{ns};
}
}  // namespace internal

inline constexpr Time TestMetricStartTime = internal::At(20, 26, 12, 321);
inline constexpr Time TestMetricExemplarTime = internal::At(20, 26, 13, 123);
inline constexpr Time TestMetricTime = internal::At(20, 26, 13, 789);
inline constexpr Time TestLogTime = TestMetricTime;
inline constexpr Time TestSpanStartTime = TestMetricStartTime;
inline constexpr Time TestSpanEventTime = TestMetricExemplarTime;
inline constexpr Time TestSpanEndTime = TestMetricTime;

inline constexpr pdata::Timestamp TestMetricStartTimestamp =
    pdata::NewTimestampFromTime(TestMetricStartTime);
inline constexpr pdata::Timestamp TestMetricExemplarTimestamp =
    pdata::NewTimestampFromTime(TestMetricExemplarTime);
inline constexpr pdata::Timestamp TestMetricTimestamp = pdata::NewTimestampFromTime(TestMetricTime);
inline constexpr pdata::Timestamp TestLogTimestamp = pdata::NewTimestampFromTime(TestLogTime);
inline constexpr pdata::Timestamp TestSpanStartTimestamp =
    pdata::NewTimestampFromTime(TestSpanStartTime);
inline constexpr pdata::Timestamp TestSpanEventTimestamp =
    pdata::NewTimestampFromTime(TestSpanEventTime);
inline constexpr pdata::Timestamp TestSpanEndTimestamp =
    pdata::NewTimestampFromTime(TestSpanEndTime);

// Each a new detached map with one string entry.
pdata::AttributeMap resourceAttributes1();  // "resource-attr" = "resource-attr-val-1"
pdata::AttributeMap resourceAttributes2();  // "resource-attr" = "resource-attr-val-2"
pdata::AttributeMap spanEventAttributes();  // "span-event-attr" = "span-event-attr-val"
pdata::AttributeMap spanLinkAttributes();   // "span-link-attr" = "span-link-attr-val"
pdata::AttributeMap spanAttributes();       // "span-attr" = "span-attr-val"
pdata::AttributeMap metricAttachment();     // "exemplar-attachment" = "exemplar-attachment-value"

}  // namespace ambrel::testdata

#endif  // AMBREL_INTERNAL_TESTDATA_TESTDATA_H_
