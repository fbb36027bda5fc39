/*
 * Records points through the builder's typed methods, emits them into a fresh metric list and
 * inspects what arrives there. The tests cover the order and selection of the emitted metrics, the
 * fixed properties of each metric with its points, and the room reserved for the next round.
 * Recording fills a buffer per metric and `Emit` drains them, so several tests reuse one builder
 * to show that nothing is left over from an earlier emission.
 */
#include "receiver/postgresqlreceiver/internal/metadata/metrics_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/pdata/metrics.h"

namespace ambrel::metadata {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Attributes = std::vector<std::pair<std::string, std::string>>;

// A constant handed in by the caller, so a point's own time can be told apart from the builder's
// start time, which comes from the clock.
constexpr pdata::Timestamp kTs(1'700'000'000'000'000'000);

// The tick of system_clock differs between platforms, so the time is cast to nanoseconds
// explicitly.
pdata::Timestamp WallClock() {
  return pdata::NewTimestampFromTime(
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

// A metric list to emit into, with the batch that owns it.
struct Target {
  // Must be declared before `list`: members are initialized in declaration order, and `list` is
  // made from this batch.
  pdata::Metrics batch = pdata::NewMetrics();
  pdata::MetricSlice list =
      batch.ResourceMetrics().AppendEmpty().InstrumentationLibraryMetrics().AppendEmpty().Metrics();
};

std::vector<std::string> Names(pdata::MetricSlice metrics) {
  std::vector<std::string> out;
  for (int64_t i = 0; i < metrics.Len(); ++i) out.push_back(metrics.At(i).Name());
  return out;
}

// Returns a list of pairs, not a map, so that the order of insertion can be compared too.
Attributes AttributesOf(pdata::NumberDataPoint dp) {
  Attributes out;
  dp.Attributes().Range([&](const std::string& k, pdata::AttributeValue v) {
    EXPECT_EQ(v.Type(), pdata::AttributeValueTypeString) << k;
    out.emplace_back(k, v.StringVal());
    // Goes on to the next attribute; false would end the walk early.
    return true;
  });
  return out;
}

// One point in each of the seven metrics.
void RecordOneOfEach(MetricsBuilder& mb) {
  // The values 1 to 7 follow the order of the descriptor table.
  mb.RecordPostgresqlBackendsDataPoint(kTs, 1, "db");
  mb.RecordPostgresqlBlocksReadDataPoint(kTs, 2, "db", "public.t", "heap_read");
  mb.RecordPostgresqlCommitsDataPoint(kTs, 3, "db");
  mb.RecordPostgresqlDbSizeDataPoint(kTs, 4, "db");
  mb.RecordPostgresqlOperationsDataPoint(kTs, 5, "db", "public.t", "ins");
  mb.RecordPostgresqlRollbacksDataPoint(kTs, 6, "db");
  mb.RecordPostgresqlRowsDataPoint(kTs, 7, "db", "public.t", "live");
}

// Three builders cover all metrics enabled, one disabled and none enabled.
TEST(MetricsBuilderTest, EmitsTheMetricsWithPointsInOrderAndNothingTwice) {
  MetricsBuilder all = NewMetricsBuilder(DefaultMetricsSettings());
  RecordOneOfEach(all);
  Target target;
  pdata::MetricSlice list = target.list;
  all.Emit(list);
  EXPECT_THAT(Names(list),
              ElementsAre("postgresql.backends", "postgresql.blocks_read", "postgresql.commits",
                          "postgresql.db_size", "postgresql.operations", "postgresql.rollbacks",
                          "postgresql.rows"));
  // Emits into the same list, so a point left in a buffer would show as an eighth entry.
  all.Emit(list);  // nothing recorded since
  EXPECT_EQ(list.Len(), 7);

  // Metrics without points are left out; a disabled one ignores its points;
  // the list keeps what it held.
  MetricsSettings settings = DefaultMetricsSettings();
  // Must precede the making of the builder, which receives its settings at that moment.
  settings.PostgresqlCommits.Enabled = false;
  MetricsBuilder some = NewMetricsBuilder(settings);
  some.RecordPostgresqlCommitsDataPoint(kTs, 1, "db");
  // Recorded before the backends point but expected after it: the descriptor table decides the
  // order of emission, not the calls.
  some.RecordPostgresqlRowsDataPoint(kTs, 2, "db", "public.t", "dead");
  some.RecordPostgresqlBackendsDataPoint(kTs, 3, "db");
  Target other_target;
  pdata::MetricSlice other = other_target.list;
  other.AppendEmpty().SetName("already there");
  some.Emit(other);
  EXPECT_THAT(Names(other), ElementsAre("already there", "postgresql.backends", "postgresql.rows"));
  // Entry 0 is the one already there and 1 is the backends metric, so 2 is the rows metric with
  // its single point.
  EXPECT_EQ(other.At(2).Sum().DataPoints().Len(), 1);

  // Default-constructed settings, unlike `DefaultMetricsSettings()`, leave all the metrics
  // disabled.
  MetricsSettings none;
  MetricsBuilder disabled = NewMetricsBuilder(none);
  RecordOneOfEach(disabled);
  Target empty_target;
  pdata::MetricSlice empty = empty_target.list;
  disabled.Emit(empty);
  EXPECT_THAT(Names(empty), IsEmpty());
}

// The expected texts are spelled out instead of being read from the descriptor table, so an
// accidental edit of the table fails here.
TEST(MetricsBuilderTest, EveryMetricHasItsPropertiesAndPointsWithTheirAttributes) {
  struct Case {
    std::string name;
    std::string description;
    std::string unit;
    bool monotonic;
    std::function<void(MetricsBuilder&, int64_t)> record;
    Attributes attributes;
  };
  const Case cases[] = {
      {"postgresql.backends",
       "The number of backends.",
       "1",
       false,
       [](MetricsBuilder& mb, int64_t v) { mb.RecordPostgresqlBackendsDataPoint(kTs, v, "vorn"); },
       {{"database", "vorn"}}},
      {"postgresql.blocks_read",
       "The number of blocks read.",
       "1",
       true,
       [](MetricsBuilder& mb, int64_t v) {
         mb.RecordPostgresqlBlocksReadDataPoint(kTs, v, "vorn", "public.t", "idx_hit");
       },
       {{"database", "vorn"}, {"table", "public.t"}, {"source", "idx_hit"}}},
      {"postgresql.commits",
       "The number of commits.",
       "1",
       true,
       [](MetricsBuilder& mb, int64_t v) { mb.RecordPostgresqlCommitsDataPoint(kTs, v, "vorn"); },
       {{"database", "vorn"}}},
      {"postgresql.db_size",
       "The database disk usage.",
       "By",
       false,
       [](MetricsBuilder& mb, int64_t v) { mb.RecordPostgresqlDbSizeDataPoint(kTs, v, "vorn"); },
       {{"database", "vorn"}}},
      {"postgresql.operations",
       "The number of db row operations.",
       "1",
       true,
       [](MetricsBuilder& mb, int64_t v) {
         mb.RecordPostgresqlOperationsDataPoint(kTs, v, "vorn", "public.t", "hot_upd");
       },
       {{"database", "vorn"}, {"table", "public.t"}, {"operation", "hot_upd"}}},
      {"postgresql.rollbacks",
       "The number of rollbacks.",
       "1",
       true,
       [](MetricsBuilder& mb, int64_t v) { mb.RecordPostgresqlRollbacksDataPoint(kTs, v, "vorn"); },
       {{"database", "vorn"}}},
      {"postgresql.rows",
       "The number of rows in the database.",
       "1",
       false,
       [](MetricsBuilder& mb, int64_t v) {
         mb.RecordPostgresqlRowsDataPoint(kTs, v, "vorn", "public.t", "dead");
       },
       {{"database", "vorn"}, {"table", "public.t"}, {"state", "dead"}}},
  };
  // The builder reads the clock when it is made, so its start time must lie between these two
  // readings.
  const pdata::Timestamp before = WallClock();
  MetricsBuilder mb = NewMetricsBuilder(DefaultMetricsSettings());
  const pdata::Timestamp after = WallClock();
  EXPECT_LE(before, mb.startTime());
  EXPECT_LE(mb.startTime(), after);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A negative value passes unchanged, even for a monotonic sum: the builder does not judge what
    // it is given.
    c.record(mb, -7);
    c.record(mb, INT64_MAX);  // the same attributes again: a second point
    Target target;
    pdata::MetricSlice list = target.list;
    mb.Emit(list);
    // One builder serves all the cases, so a single entry also proves that the earlier cases left
    // no points behind. The assertion protects `At(0)` below.
    ASSERT_EQ(list.Len(), 1);
    const pdata::Metric m = list.At(0);
    EXPECT_EQ(m.Name(), c.name);
    EXPECT_EQ(m.Description(), c.description);
    EXPECT_EQ(m.Unit(), c.unit);
    ASSERT_EQ(m.DataType(), pdata::MetricDataTypeSum);
    EXPECT_EQ(m.Sum().IsMonotonic(), c.monotonic);
    EXPECT_EQ(m.Sum().AggregationTemporality(), pdata::MetricAggregationTemporalityCumulative);
    const pdata::NumberDataPointSlice points = m.Sum().DataPoints();
    ASSERT_EQ(points.Len(), 2);
    // In recording order. INT64_MAX would not survive a conversion to double, so it shows that the
    // value stays an integer.
    const int64_t values[] = {-7, INT64_MAX};
    for (int64_t i = 0; i < 2; ++i) {
      const pdata::NumberDataPoint dp = points.At(i);
      // The start time is the same for both points and for all the cases, since it is fixed for
      // the builder's life.
      EXPECT_EQ(dp.StartTimestamp(), mb.startTime());
      EXPECT_EQ(dp.Timestamp(), kTs);
      EXPECT_EQ(dp.Type(), pdata::MetricValueTypeInt);
      EXPECT_EQ(dp.IntVal(), values[i]);
      // Compares the order as well: database first, then table, then the third key of the metric.
      EXPECT_THAT(AttributesOf(dp), ElementsAreArray(c.attributes));
    }
  }
}

// The reserve follows the largest emission and never shrinks: emitting 5, 3, 1, 7 and 1 points
// gives capacities of 5, 5, 5, 7 and 7.
TEST(MetricsBuilderTest, AFreshMetricHasRoomForTheLargestEmissionSoFar) {
  MetricsBuilder mb = NewMetricsBuilder(DefaultMetricsSettings());
  // Looked up at compile time, so a misspelled name breaks the build instead of the test.
  constexpr std::size_t kCommits = MetricIndex("postgresql.commits");
  // Emits at least one point per call, since `At(0)` needs an entry; the result is the capacity of
  // the emitted storage.
  auto emit_points = [&](int points) {
    for (int i = 0; i < points; ++i) mb.RecordPostgresqlCommitsDataPoint(kTs, i, "db");
    Target target;
    mb.Emit(target.list);
    // The emitted point list is the storage that the buffer reserved.
    return target.list.At(0).Sum().DataPoints().orig->capacity();
  };
  EXPECT_EQ(mb.buffer(kCommits).capacity(), 0);
  // The returned capacity is ignored: nothing was reserved yet, so it depends on how the vector
  // grows.
  emit_points(5);
  EXPECT_EQ(mb.buffer(kCommits).capacity(), 5);
  // Three points sit in storage reserved for five, which shows that the reserve was made after the
  // previous emission.
  EXPECT_EQ(emit_points(3), 5u);
  EXPECT_EQ(mb.buffer(kCommits).capacity(), 5);
  EXPECT_EQ(emit_points(1), 5u);
  // Seven points outgrow the reserve of five and the vector reallocates to a size of its own
  // choice, so just the recorded maximum is checked.
  emit_points(7);  // past the reserve
  EXPECT_EQ(mb.buffer(kCommits).capacity(), 7);
  EXPECT_EQ(emit_points(1), 7u);
  // Each buffer keeps its own maximum; a metric without points stays at zero however often the
  // builder emits.
  EXPECT_EQ(mb.buffer(MetricIndex("postgresql.rows")).capacity(), 0);
}

}  // namespace
}  // namespace ambrel::metadata
