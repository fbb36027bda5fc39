/*
 * Exercises the Metric handle: its empty state, switching among the five data kinds, aborts on a
 * wrong kind, copying, moving and the printed names. Handles compare by the record they view, not
 * by contents, which is how the tests tell a kept data record from a new one. Detached metrics
 * come from NewMetric and stay alive through their handles; the move test also places a metric in
 * a list over a local vector. The tests share no state.
 */
#include "model/pdata/metric.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace ambrel::pdata {
namespace {

namespace v1 = proto::metrics::v1;

// A gauge metric with points holding 1..n.
Metric GaugeWith(int n) {
  // The handle is const, but its setters are const members that write to the record it views.
  const Metric m = NewMetric();
  m.SetDataType(MetricDataTypeGauge);
  // GaugeWith(3) holds 1, 2, 3 in that order; n = 0 gives a gauge without points.
  for (int i = 1; i <= n; ++i) m.Gauge().DataPoints().AppendEmpty().SetIntVal(i);
  return m;
}

TEST(MetricTest, NewMetricIsEmpty) {
  const Metric m = NewMetric();
  EXPECT_EQ(m.Name(), "");
  EXPECT_EQ(m.Description(), "");
  EXPECT_EQ(m.Unit(), "");
  EXPECT_EQ(m.DataType(), MetricDataTypeNone);
  EXPECT_EQ(String(m.DataType()), "None");
  // Both metrics have the same empty contents, so inequality proves that comparison goes by
  // record.
  EXPECT_NE(NewMetric(), m);
}

TEST(MetricTest, SetDataTypeGivesEmptyDataOfEachKind) {
  // One metric passes through the kinds in turn, so each later SetDataType also replaces data of
  // another kind.
  const Metric m = NewMetric();
  m.SetDataType(MetricDataTypeSum);
  EXPECT_EQ(m.DataType(), MetricDataTypeSum);
  EXPECT_EQ(m.Sum().AggregationTemporality(), MetricAggregationTemporalityUnspecified);
  EXPECT_EQ(String(m.Sum().AggregationTemporality()), "AGGREGATION_TEMPORALITY_UNSPECIFIED");
  EXPECT_FALSE(m.Sum().IsMonotonic());
  EXPECT_EQ(m.Sum().DataPoints().Len(), 0);
  // Length 0 would also hold for a cleared vector; capacity 0 shows that no storage was allocated.
  EXPECT_EQ(m.Sum().DataPoints().orig->capacity(), 0u);

  m.SetDataType(MetricDataTypeHistogram);
  EXPECT_EQ(m.Histogram().AggregationTemporality(), MetricAggregationTemporalityUnspecified);
  m.SetDataType(MetricDataTypeExponentialHistogram);
  EXPECT_EQ(m.ExponentialHistogram().DataPoints().Len(), 0);
  m.SetDataType(MetricDataTypeSummary);
  EXPECT_EQ(m.Summary().DataPoints().Len(), 0);
  m.SetDataType(MetricDataTypeGauge);
  EXPECT_EQ(m.Gauge().DataPoints().Len(), 0);
}

TEST(MetricTest, SetDataTypeStates) {
  struct Case {
    const char* name;
    MetricDataType ty;
    // Whether the gauge record and its three points survive the call.
    bool keeps;
  };
  // The enumeration has a fixed int32_t underlying type, so casting 9 and -1 to it is well
  // defined.
  const Case cases[] = {
      {"None keeps the data", MetricDataTypeNone, true},
      {"9 keeps the data", static_cast<MetricDataType>(9), true},
      {"-1 keeps the data", static_cast<MetricDataType>(-1), true},
      {"the same kind empties it", MetricDataTypeGauge, false},
  };
  for (const Case& c : cases) {
    const Metric m = GaugeWith(3);
    const Gauge before = m.Gauge();
    m.SetDataType(c.ty);
    // The kind reads Gauge in every row, since the last row installs a gauge again; only record
    // identity and length tell the outcomes apart.
    EXPECT_EQ(m.DataType(), MetricDataTypeGauge) << c.name;
    EXPECT_EQ(m.Gauge() == before, c.keeps) << c.name;
    EXPECT_EQ(m.Gauge().DataPoints().Len(), c.keeps ? 3 : 0) << c.name;
  }
}

TEST(MetricTest, KindAccessorOnAnotherKindAborts) {
  const Metric sum = NewMetric();
  sum.SetDataType(MetricDataTypeSum);
  EXPECT_DEATH(sum.Histogram(), "another kind");
  // A metric without data counts as another kind too.
  EXPECT_DEATH(NewMetric().Gauge(), "another kind");
  // A default-constructed handle has no record at all, unlike the result of NewMetric.
  EXPECT_DEATH(Metric().Name(), "views no record");

  // A member that refers to no data record (a reader's fault) is refused too.
  v1::Metric broken;
  // The one-of already holds the sum member, so the kind matches and only the check on the record
  // itself can abort; the expected message differs for that reason.
  broken.Data.emplace<v1::Metric_Sum>();
  EXPECT_DEATH(Metric(&broken).Sum(), "no data record");
}

TEST(MetricTest, CopyTo) {
  // From a metric without data: texts copied, the destination's data kept.
  const Metric dst = GaugeWith(2);
  // Name and unit start non-empty to show that the source's empty texts are copied over them, not
  // skipped.
  dst.SetName("old");
  dst.SetUnit("By");
  const Gauge kept = dst.Gauge();
  const Metric empty = NewMetric();
  empty.SetDescription("d");
  empty.CopyTo(dst);
  EXPECT_EQ(dst.Name(), "");
  EXPECT_EQ(dst.Description(), "d");
  EXPECT_EQ(dst.Unit(), "");
  EXPECT_EQ(dst.Gauge(), kept);
  EXPECT_EQ(kept.DataPoints().Len(), 2);

  // A sum into a gauge: the destination becomes a sum with copied points.
  const Metric src = NewMetric();
  src.SetName("postgresql.commits");
  src.SetDataType(MetricDataTypeSum);
  src.Sum().SetAggregationTemporality(MetricAggregationTemporalityCumulative);
  src.Sum().SetIsMonotonic(true);
  src.Sum().DataPoints().AppendEmpty().SetIntVal(5);
  src.CopyTo(dst);
  ASSERT_EQ(dst.DataType(), MetricDataTypeSum);
  EXPECT_EQ(dst.Name(), "postgresql.commits");
  EXPECT_EQ(dst.Sum().AggregationTemporality(), MetricAggregationTemporalityCumulative);
  EXPECT_TRUE(dst.Sum().IsMonotonic());
  ASSERT_EQ(dst.Sum().DataPoints().Len(), 1);
  // Writing 50 to the copied point must leave the source at 5, so the points are not shared.
  dst.Sum().DataPoints().At(0).SetIntVal(50);
  EXPECT_EQ(src.Sum().DataPoints().At(0).IntVal(), 5);

  // The same kind again: new data, never the destination's former record.
  const Sum former = dst.Sum();
  src.CopyTo(dst);
  EXPECT_NE(dst.Sum(), former);
  // The 50 written above is gone with the old data.
  EXPECT_EQ(dst.Sum().DataPoints().At(0).IntVal(), 5);

  // A self-copy must not install new data first, which would destroy the points before they were
  // read.
  src.CopyTo(src);
  EXPECT_EQ(src.Sum().DataPoints().Len(), 1);
}

TEST(MetricTest, DataKindCopies) {
  const Metric h = NewMetric();
  h.SetDataType(MetricDataTypeHistogram);
  h.Histogram().SetAggregationTemporality(MetricAggregationTemporalityDelta);
  h.Histogram().DataPoints().AppendEmpty().SetCount(3);
  const Metric e = NewMetric();
  e.SetDataType(MetricDataTypeExponentialHistogram);
  e.ExponentialHistogram().SetAggregationTemporality(MetricAggregationTemporalityCumulative);
  e.ExponentialHistogram().DataPoints().AppendEmpty().SetScale(2);
  const Metric s = NewMetric();
  s.SetDataType(MetricDataTypeSummary);
  // The value sits two lists deep, so the copy has to reach the quantiles within the point.
  s.Summary().DataPoints().AppendEmpty().QuantileValues().AppendEmpty().SetValue(1);

  // The same destination takes all three kinds, so the second and third copies also replace data
  // of a different kind.
  const Metric copy = NewMetric();
  h.CopyTo(copy);
  EXPECT_EQ(copy.Histogram().AggregationTemporality(), MetricAggregationTemporalityDelta);
  EXPECT_EQ(copy.Histogram().DataPoints().At(0).Count(), 3u);
  e.CopyTo(copy);
  EXPECT_EQ(copy.ExponentialHistogram().AggregationTemporality(),
            MetricAggregationTemporalityCumulative);
  EXPECT_EQ(copy.ExponentialHistogram().DataPoints().At(0).Scale(), 2);
  s.CopyTo(copy);
  EXPECT_EQ(copy.Summary().DataPoints().At(0).QuantileValues().At(0).Value(), 1.0);
}

TEST(MetricTest, MoveToCarriesTheDataRecord) {
  // The vector owns the records and the list handle only views it, so it must outlive the handles
  // taken from the list.
  std::vector<std::unique_ptr<v1::Metric>> field;
  const MetricSlice list(&field);
  const Metric src = NewMetric();
  src.SetName("n");
  src.SetDescription("d");
  src.SetUnit("1");
  src.SetDataType(MetricDataTypeSum);
  // Taken before the move: the record changes owner but is not copied, so this handle later equals
  // the destination's.
  const Sum data = src.Sum();
  data.DataPoints().AppendEmpty();

  const Metric dst = list.AppendEmpty();
  src.MoveTo(dst);
  EXPECT_EQ(dst.Name(), "n");
  EXPECT_EQ(dst.Description(), "d");
  EXPECT_EQ(dst.Unit(), "1");
  EXPECT_EQ(dst.Sum(), data);
  EXPECT_EQ(data.DataPoints().Len(), 1);
  EXPECT_EQ(src.Name(), "");
  EXPECT_EQ(src.DataType(), MetricDataTypeNone);

  // The builder's cycle: the detached metric is set up again after the move.
  src.SetDataType(MetricDataTypeSum);
  // The new sum is a separate record; the point appended earlier went along with the move.
  EXPECT_EQ(src.Sum().DataPoints().Len(), 0);
  // Moving a metric onto itself must not clear it.
  dst.MoveTo(dst);
  EXPECT_EQ(dst.Sum(), data);
}

TEST(MetricTest, Texts) {
  const std::pair<int32_t, const char*> types[] = {
      {0, "None"},    {1, "Gauge"}, {2, "Sum"}, {3, "Histogram"}, {4, "ExponentialHistogram"},
      {5, "Summary"}, {6, ""},      {-1, ""},
  };
  for (const auto& [t, want] : types) EXPECT_EQ(String(static_cast<MetricDataType>(t)), want);
  const std::pair<int32_t, const char*> temporalities[] = {
      {0, "AGGREGATION_TEMPORALITY_UNSPECIFIED"},
      {1, "AGGREGATION_TEMPORALITY_DELTA"},
      {2, "AGGREGATION_TEMPORALITY_CUMULATIVE"},
      {7, "7"},
      {-1, "-1"},
  };
  for (const auto& [t, want] : temporalities) {
    EXPECT_EQ(String(static_cast<MetricAggregationTemporality>(t)), want);
  }
  std::ostringstream os;
  // Without the stream operators both unscoped enumerators would convert to integers and print "2
  // 2".
  os << MetricDataTypeSum << " " << MetricAggregationTemporalityCumulative;
  EXPECT_EQ(os.str(), "Sum AGGREGATION_TEMPORALITY_CUMULATIVE");
}

}  // namespace
}  // namespace ambrel::pdata
