/*
 * Builds batches from the root down to single points and checks counting, cloning, moving between
 * batches, sharing of roots and handles as hash keys. AppendSum and Scrape supply the common data:
 * one resource with one library, seven sums and 17 points. Handles below the root only view the
 * batch, so a root or wrapper has to stay alive while they are used. Changes made through one
 * handle show up through every other handle on the same record, and the tests rely on this both to
 * fill batches and to detect copies.
 */
#include "model/pdata/metrics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ambrel::pdata {
namespace {

// Appends a sum metric with one integer point per value.
Metric AppendSum(MetricSlice metrics, const std::string& name, std::vector<int64_t> values) {
  // The handle views the record inside the list, so callers can go on to add attributes to points
  // already in the batch.
  const Metric m = metrics.AppendEmpty();
  m.SetName(name);
  m.SetDataType(MetricDataTypeSum);
  m.Sum().SetIsMonotonic(true);
  m.Sum().SetAggregationTemporality(MetricAggregationTemporalityCumulative);
  // The values {4, 5, 6} give three points in that order; an empty vector leaves a sum without
  // points.
  for (int64_t v : values) m.Sum().DataPoints().AppendEmpty().SetIntVal(v);
  return m;
}

// A batch shaped like one scrape of the receiver: one resource, one library,
// seven metrics, with points per database (2) and per table (3).
Metrics Scrape() {
  // This root owns the batch; the handles below it are views, and returning the root is what keeps
  // the records alive.
  const Metrics md = NewMetrics();
  const InstrumentationLibraryMetrics ilm =
      md.ResourceMetrics().AppendEmpty().InstrumentationLibraryMetrics().AppendEmpty();
  ilm.InstrumentationLibrary().SetName("ambreld/postgresql");
  const MetricSlice metrics = ilm.Metrics();
  // Room for the four per-database and three per-table metrics appended below.
  metrics.EnsureCapacity(7);
  for (const char* per_database : {"postgresql.backends", "postgresql.commits",
                                   "postgresql.db_size", "postgresql.rollbacks"}) {
    // Two points each, 1 for "orders" and 2 for "billing": 4 * 2 = 8 points.
    const Metric m = AppendSum(metrics, per_database, {1, 2});
    m.Sum().DataPoints().At(0).Attributes().InsertString("database", "orders");
    m.Sum().DataPoints().At(1).Attributes().InsertString("database", "billing");
  }
  for (const char* per_table :
       {"postgresql.blocks_read", "postgresql.operations", "postgresql.rows"}) {
    // Three points each, so 3 * 3 = 9 more and 17 in the batch.
    const Metric m = AppendSum(metrics, per_table, {4, 5, 6});
    for (int64_t i = 0; i < 3; ++i) {
      const AttributeMap attrs = m.Sum().DataPoints().At(i).Attributes();
      attrs.InsertString("database", "orders");
      // The database is the same on all three points; table0 to table2 tell them apart.
      attrs.InsertString("table", "table" + std::to_string(i));
    }
  }
  return md;
}

TEST(MetricsTest, NewMetricsIsEmpty) {
  const Metrics md = NewMetrics();
  EXPECT_EQ(md.ResourceMetrics().Len(), 0);
  EXPECT_EQ(md.ResourceMetrics().orig->capacity(), 0u);
  EXPECT_EQ(md.MetricCount(), 0);
  EXPECT_EQ(md.DataPointCount(), 0);
  // An empty batch counts 0, but a root without a record has nothing to count and aborts.
  EXPECT_DEATH(Metrics().MetricCount(), "holds no batch");
}

TEST(MetricsTest, Counts) {
  using Build = std::function<void(Metrics)>;
  struct Case {
    const char* name;
    // Takes the root by value; the copy shares the batch, so what the function appends lands in
    // the caller's batch.
    Build build;
    int64_t metrics, points;
  };
  const Case cases[] = {
      {"empty batch", [](Metrics) {}, 0, 0},
      {"empty groups add nothing",
       [](Metrics md) {
         // One resource has no library group and the other has an empty one, so both levels of
         // emptiness are walked.
         md.ResourceMetrics().AppendEmpty();
         md.ResourceMetrics().AppendEmpty().InstrumentationLibraryMetrics().AppendEmpty();
       },
       0, 0},
      {"a metric without data",
       [](Metrics md) {
         // Its kind is None, so it adds 1 to the metrics and 0 to the points.
         md.ResourceMetrics()
             .AppendEmpty()
             .InstrumentationLibraryMetrics()
             .AppendEmpty()
             .Metrics()
             .AppendEmpty();
       },
       1, 0},
      {"a sum of 3 and a summary of 2 points with 5 quantiles each",
       [](Metrics md) {
         const MetricSlice ms = md.ResourceMetrics()
                                    .AppendEmpty()
                                    .InstrumentationLibraryMetrics()
                                    .AppendEmpty()
                                    .Metrics();
         AppendSum(ms, "s", {1, 2, 3});
         const Metric summary = ms.AppendEmpty();
         summary.SetDataType(MetricDataTypeSummary);
         // The points come to 3 + 2 = 5; the 2 * 5 quantile values must not be counted.
         for (int p = 0; p < 2; ++p) {
           const SummaryDataPoint point = summary.Summary().DataPoints().AppendEmpty();
           for (int q = 0; q < 5; ++q) point.QuantileValues().AppendEmpty();
         }
       },
       2, 5},
      {"every kind, over two resources",
       [](Metrics md) {
         // Each resource gets three metrics with one point each, so both counts are 2 * 3 = 6.
         for (int r = 0; r < 2; ++r) {
           const MetricSlice ms = md.ResourceMetrics()
                                      .AppendEmpty()
                                      .InstrumentationLibraryMetrics()
                                      .AppendEmpty()
                                      .Metrics();
           const MetricDataType kinds[] = {MetricDataTypeGauge, MetricDataTypeHistogram,
                                           MetricDataTypeExponentialHistogram};
           // The order of the kinds fixes the indices 0, 1 and 2 used below; calling an accessor
           // on another kind would abort.
           for (MetricDataType k : kinds) ms.AppendEmpty().SetDataType(k);
           // The exemplar hangs below the point and must not raise the point count.
           ms.At(0).Gauge().DataPoints().AppendEmpty().Exemplars().AppendEmpty();
           ms.At(1).Histogram().DataPoints().AppendEmpty();
           ms.At(2).ExponentialHistogram().DataPoints().AppendEmpty();
         }
       },
       6, 6},
      {"one scrape of the receiver",
       [](Metrics md) { Scrape().ResourceMetrics().MoveAndAppendTo(md.ResourceMetrics()); }, 7,
       4 * 2 + 3 * 3},
  };
  for (const Case& c : cases) {
    const Metrics md = NewMetrics();
    c.build(md);
    EXPECT_EQ(md.MetricCount(), c.metrics) << c.name;
    EXPECT_EQ(md.DataPointCount(), c.points) << c.name;
  }
}

TEST(MetricsTest, MovingTheResourceListIntoAnotherBatch) {
  const Metrics batch = NewMetrics();
  const Metrics first = Scrape();
  // Taken before the move, so that the comparison after it shows the same record under a new
  // owner.
  const ResourceMetrics resource = first.ResourceMetrics().At(0);
  first.ResourceMetrics().MoveAndAppendTo(batch.ResourceMetrics());
  EXPECT_EQ(batch.ResourceMetrics().At(0), resource);  // the storage was taken whole
  EXPECT_EQ(first.ResourceMetrics().Len(), 0);
  // The source list gave up its storage too, not only its elements.
  EXPECT_EQ(first.ResourceMetrics().orig->capacity(), 0u);
  EXPECT_EQ(first.DataPointCount(), 0);

  // The temporary root lives until the end of the full expression, so its list stays valid during
  // the move. The destination already holds an element, so this one goes behind it and index 0
  // keeps its record.
  Scrape().ResourceMetrics().MoveAndAppendTo(batch.ResourceMetrics());
  EXPECT_EQ(batch.ResourceMetrics().Len(), 2);
  EXPECT_EQ(batch.ResourceMetrics().At(0), resource);
  // Two scrapes: 2 * 7 = 14 metrics and 2 * 17 = 34 points.
  EXPECT_EQ(batch.MetricCount(), 14);
  EXPECT_EQ(batch.DataPointCount(), 34);
}

TEST(MetricsTest, CloneIsIndependent) {
  const Metrics src = Scrape();
  // A nonzero count, written directly to the record, makes the 0 expected in the clone meaningful.
  src.ResourceMetrics().At(0).orig->Resource.DroppedAttributesCount = 3;
  src.ResourceMetrics().At(0).Resource().Attributes().InsertString("host", "h");
  src.ResourceMetrics().At(0).SetSchemaUrl("https://schema");
  const Metrics clone = src.Clone();
  // Equal contents but a different record, so the roots differ.
  EXPECT_NE(clone, src);
  EXPECT_EQ(clone.MetricCount(), 7);
  EXPECT_EQ(clone.DataPointCount(), 17);
  const ResourceMetrics rm = clone.ResourceMetrics().At(0);
  EXPECT_EQ(rm.orig->Resource.DroppedAttributesCount, 0u);
  EXPECT_EQ(rm.Resource().Attributes().Get("host").first.StringVal(), "h");
  EXPECT_EQ(rm.SchemaUrl(), "https://schema");
  const InstrumentationLibraryMetrics ilm = rm.InstrumentationLibraryMetrics().At(0);
  EXPECT_EQ(ilm.InstrumentationLibrary().Name(), "ambreld/postgresql");

  // Changes on either side stay there.
  ilm.Metrics().At(0).SetName("renamed");
  // The clone's first value becomes 100 and it gains an eighteenth point, while the source must
  // still read 1 and 17.
  ilm.Metrics().At(0).Sum().DataPoints().At(0).SetIntVal(100);
  ilm.Metrics().At(0).Sum().DataPoints().AppendEmpty();
  const Metric source_metric =
      src.ResourceMetrics().At(0).InstrumentationLibraryMetrics().At(0).Metrics().At(0);
  EXPECT_EQ(source_metric.Name(), "postgresql.backends");
  EXPECT_EQ(source_metric.Sum().DataPoints().At(0).IntVal(), 1);
  EXPECT_EQ(src.DataPointCount(), 17);
  // Now the other direction: a change in the source must not reach the clone.
  source_metric.Sum().DataPoints().At(0).Attributes().UpsertString("database", "x");
  EXPECT_EQ(
      ilm.Metrics().At(0).Sum().DataPoints().At(0).Attributes().Get("database").first.StringVal(),
      "orders");

  const Metrics empty = NewMetrics().Clone();
  EXPECT_EQ(empty.ResourceMetrics().Len(), 0);
  // Cloning an empty list allocates nothing.
  EXPECT_EQ(empty.ResourceMetrics().orig->capacity(), 0u);
}

TEST(MetricsTest, RootsShareTheBatch) {
  const Metrics md = NewMetrics();
  // Copies only the reference to the batch, so the append through the copy is visible through md.
  const Metrics copy = md;
  copy.ResourceMetrics().AppendEmpty();
  EXPECT_EQ(md.ResourceMetrics().Len(), 1);
  EXPECT_EQ(copy, md);
  // Equal roots must hash alike, or they could not serve as keys in unordered containers.
  EXPECT_EQ(std::hash<Metrics>{}(copy), std::hash<Metrics>{}(md));

  const Metrics round = MetricsFromInternalRep(md.InternalRep());
  EXPECT_EQ(round, md);
  // Comparing the raw pointers shows that the trip through the wrapper copies no record.
  EXPECT_EQ(::ambrel::internal::MetricsToAwire(md.InternalRep()).get(), md.orig.get());
  EXPECT_EQ(MetricsFromInternalRep(::ambrel::internal::MetricsWrapper{}), Metrics());

  // A wrapper keeps the batch alive without a root.
  ::ambrel::internal::MetricsWrapper w = NewMetrics().InternalRep();
  // The root that made this batch was a temporary and is gone; the count would have nothing valid
  // to read if the wrapper held no ownership.
  EXPECT_EQ(MetricsFromInternalRep(w).MetricCount(), 0);
}

TEST(MetricsTest, GroupCopyAndMove) {
  const Metrics md = Scrape();
  const ResourceMetricsSlice list = md.ResourceMetrics();
  const ResourceMetrics src = list.At(0);
  src.orig->Resource.DroppedAttributesCount = 5;
  // The list stores pointers to its records, so growing it leaves src valid.
  const ResourceMetrics dst = list.AppendEmpty();
  dst.orig->Resource.DroppedAttributesCount = 3;

  src.CopyTo(dst);
  // The destination keeps its own 3 and does not take the source's 5.
  EXPECT_EQ(dst.orig->Resource.DroppedAttributesCount, 3u);
  // The copied group adds its seven metrics to the first seven.
  EXPECT_EQ(md.MetricCount(), 14);

  const ResourceMetrics moved = list.AppendEmpty();
  src.MoveTo(moved);
  // Unlike a copy, a move carries the dropped count along.
  EXPECT_EQ(moved.orig->Resource.DroppedAttributesCount, 5u);
  EXPECT_EQ(src.InstrumentationLibraryMetrics().Len(), 0);
  // The metrics changed groups without being duplicated, so the total stays 14.
  EXPECT_EQ(md.MetricCount(), 14);
  // A self-move must leave the library group in place.
  moved.MoveTo(moved);
  EXPECT_EQ(moved.InstrumentationLibraryMetrics().Len(), 1);

  // Library groups: copy order library, schema URL, metrics; a stable sort.
  const InstrumentationLibraryMetricsSlice ilms = moved.InstrumentationLibraryMetrics();
  const InstrumentationLibraryMetrics a = ilms.AppendEmpty();
  a.InstrumentationLibrary().SetName("a");
  ilms.At(0).SetSchemaUrl("u");
  // The list now holds the scraped group, "a" and the copy, at indices 0, 1 and 2.
  ilms.At(0).CopyTo(ilms.AppendEmpty());
  EXPECT_EQ(ilms.At(2).SchemaUrl(), "u");
  EXPECT_EQ(ilms.At(2).Metrics().Len(), 7);
  ilms.Sort([](InstrumentationLibraryMetrics x, InstrumentationLibraryMetrics y) {
    return x.InstrumentationLibrary().Name() < y.InstrumentationLibrary().Name();
  });
  // "a" is a prefix of "ambreld/postgresql" and so sorts before it. The handle still views its
  // record although the index went from 1 to 0, because sorting moves the pointers, not the
  // records.
  EXPECT_EQ(ilms.At(0), a);
  EXPECT_EQ(ilms.At(1).SchemaUrl(), "u");
  EXPECT_EQ(ilms.At(2).SchemaUrl(), "u");
}

TEST(MetricsTest, HandlesKeyHashTables) {
  const Metrics md = Scrape();
  const NumberDataPointSlice points = md.ResourceMetrics()
                                          .At(0)
                                          .InstrumentationLibraryMetrics()
                                          .At(0)
                                          .Metrics()
                                          .At(6)
                                          .Sum()
                                          .DataPoints();
  // Keys are handles, hashed and compared by the record they view, not by the point's value.
  std::unordered_map<NumberDataPoint, int64_t> by_point;
  // The two At(i) calls return separate handles onto one point. Index 6 is the last per-table
  // metric, so the stored values are 4, 5 and 6.
  for (int64_t i = 0; i < points.Len(); ++i) by_point[points.At(i)] = points.At(i).IntVal();
  EXPECT_EQ(by_point.size(), 3u);
  // A newly obtained handle finds the entry made with an earlier one; at() would throw if it did
  // not.
  EXPECT_EQ(by_point.at(points.At(2)), 6);
}

}  // namespace
}  // namespace ambrel::pdata
