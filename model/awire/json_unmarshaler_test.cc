#include "model/awire/json_unmarshaler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "model/pdata/metric.h"
#include "platform/json/validate.h"

namespace ambrel::awire {
namespace {

// One resource, one library, and metrics of several kinds.
constexpr std::string_view kScrape = R"({"resourceMetrics":[{
  "resource":{"attributes":[{"key":"postgresql.database.name","value":{"stringValue":"otel"}}]},
  "instrumentationLibraryMetrics":[{"instrumentationLibrary":{"name":"ambreld/postgresql"},"metrics":[
    {"name":"postgresql.backends","sum":{"aggregationTemporality":"AGGREGATION_TEMPORALITY_CUMULATIVE",
      "dataPoints":[{"asInt":"3","timeUnixNano":"1640995200000000000"}]}},
    {"name":"postgresql.rows","gauge":{"dataPoints":[{"asInt":1},{"asInt":2}]}},
    {"name":"postgresql.none"}
  ]}]}]})";

TEST(JSONUnmarshalerTest, ReadsABatch) {
  const auto reader = NewJSONMetricsUnmarshaler();
  auto [md, err] = reader->UnmarshalMetrics(kScrape);
  ASSERT_EQ(err, Error()) << err.message();
  ASSERT_NE(md.orig, nullptr);
  EXPECT_EQ(md.ResourceMetrics().Len(), 1);
  EXPECT_EQ(md.MetricCount(), 3);
  EXPECT_EQ(md.DataPointCount(), 3);
  const pdata::Metric sum =
      md.ResourceMetrics().At(0).InstrumentationLibraryMetrics().At(0).Metrics().At(0);
  EXPECT_EQ(sum.Name(), "postgresql.backends");
  EXPECT_EQ(sum.DataType(), pdata::MetricDataTypeSum);
  EXPECT_EQ(sum.Sum().DataPoints().At(0).IntVal(), 3);
  // The root owns the record that was read.
  EXPECT_EQ(pdata::MetricsFromInternalRep(md.InternalRep()), md);
}

TEST(JSONUnmarshalerTest, FailureGivesARootWithoutRecordAndTheDecodersError) {
  const auto reader = NewJSONMetricsUnmarshaler();
  auto [empty, eof] = reader->UnmarshalMetrics(std::string_view());
  EXPECT_EQ(eof, json::ErrEOF());
  EXPECT_EQ(empty.orig, nullptr);
  auto [bad, err] = reader->UnmarshalMetrics(R"({"resourceMetrics":[{"bogus":1}]})");
  EXPECT_EQ(err.message(), R"(unknown field "bogus" in v1.ResourceMetrics)");
  EXPECT_EQ(bad, pdata::Metrics());
}

// Null entries and record members read as empty records, so every handle and
// count works on the batch.
TEST(JSONUnmarshalerTest, NullsGiveRecordsTheHandlesCanUse) {
  auto [md, err] = NewJSONMetricsUnmarshaler()->UnmarshalMetrics(R"({"resourceMetrics":[null,
      {"instrumentationLibraryMetrics":[null,{"metrics":[null,{"gauge":null},{"sum":{"dataPoints":[null]}}]}]}]})");
  ASSERT_EQ(err, Error()) << err.message();
  EXPECT_EQ(md.MetricCount(), 3);
  EXPECT_EQ(md.DataPointCount(), 1);
  const auto metrics = md.ResourceMetrics().At(1).InstrumentationLibraryMetrics().At(1).Metrics();
  EXPECT_EQ(metrics.At(0).DataType(), pdata::MetricDataTypeNone);
  EXPECT_EQ(metrics.At(1).DataType(), pdata::MetricDataTypeGauge);
  EXPECT_EQ(metrics.At(1).Gauge().DataPoints().Len(), 0);
  EXPECT_EQ(md.Clone().DataPointCount(), 1);
}

TEST(JSONUnmarshalerTest, OneReaderServesSeveralThreads) {
  const auto reader = NewJSONMetricsUnmarshaler();
  std::vector<int64_t> counts(4);
  {
    std::vector<std::jthread> threads;
    for (auto& count : counts) {
      threads.emplace_back([&reader, &count] {
        for (int i = 0; i < 50; ++i)
          count += reader->UnmarshalMetrics(kScrape).value.DataPointCount();
      });
    }
  }
  for (const int64_t count : counts) EXPECT_EQ(count, 150);
}

}  // namespace
}  // namespace ambrel::awire
