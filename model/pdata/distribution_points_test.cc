/*
 * Checks the histogram, exponential-histogram and summary points: their zero start, their
 * unchecked setters, and what copying and moving do to the lists inside them. Each test owns its
 * records in a local vector of unique pointers, lays a list handle over it and appends through
 * that handle. The handles own nothing, so the vector has to outlive them. Copied points share
 * their number lists but have their own exemplars and quantile entries, while a moved-from point
 * stays in its list, emptied.
 */
#include "model/pdata/distribution_points.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ambrel::pdata {
namespace {

namespace v1 = proto::metrics::v1;

// The storage a pointer list works on. Growing the vector moves the pointers and not the records,
// so handles taken earlier stay valid.
template <class Rec>
using Field = std::vector<std::unique_ptr<Rec>>;

TEST(DistributionPointsTest, AppendedPointsAreZero) {
  Field<v1::HistogramDataPoint> hf;
  Field<v1::ExponentialHistogramDataPoint> ef;
  Field<v1::SummaryDataPoint> sf;
  // The list handle is a temporary, but the point remains usable because its record belongs to hf.
  const HistogramDataPoint h = HistogramDataPointSlice(&hf).AppendEmpty();
  const ExponentialHistogramDataPoint e = ExponentialHistogramDataPointSlice(&ef).AppendEmpty();
  const SummaryDataPoint s = SummaryDataPointSlice(&sf).AppendEmpty();
  const ValueAtQuantile q = s.QuantileValues().AppendEmpty();

  EXPECT_EQ(h.Count(), 0u);
  EXPECT_EQ(h.Sum(), 0.0);
  EXPECT_TRUE(h.BucketCounts().empty());
  EXPECT_TRUE(h.ExplicitBounds().empty());
  EXPECT_EQ(h.Exemplars().Len(), 0);
  EXPECT_EQ(h.Flags(), MetricDataPointFlagsNone);
  EXPECT_EQ(e.Scale(), 0);
  EXPECT_EQ(e.ZeroCount(), 0u);
  for (Buckets b : {e.Positive(), e.Negative()}) {
    EXPECT_EQ(b.Offset(), 0);
    EXPECT_TRUE(b.BucketCounts().empty());
  }
  EXPECT_EQ(s.QuantileValues().Len(), 1);
  EXPECT_EQ(q.Quantile(), 0.0);
  EXPECT_EQ(q.Value(), 0.0);
  // Looks at the whole record, including fields such as the timestamps that are not read one by
  // one above.
  EXPECT_TRUE(protort::IsZero(*h.orig));
  EXPECT_TRUE(protort::IsZero(*e.orig));
}

TEST(DistributionPointsTest, SettersStoreWhatTheyAreGiven) {
  Field<v1::HistogramDataPoint> hf;
  const HistogramDataPoint h = HistogramDataPointSlice(&hf).AppendEmpty();
  h.SetExplicitBounds({3.0, 1.0});  // unsorted
  h.SetBucketCounts({1, 1, 1, 1});  // more buckets than bounds allow
  h.SetCount(100);                  // not their sum
  h.SetSum(-1.5);
  h.SetStartTimestamp(Timestamp(1));
  h.SetTimestamp(Timestamp(2));
  // 7 sets bits beyond the single named flag, 1, and has to come back unchanged.
  h.SetFlags(MetricDataPointFlags(7));
  EXPECT_EQ(h.ExplicitBounds(), (protort::Slice<double>{3.0, 1.0}));
  EXPECT_EQ(h.BucketCounts().size(), 4u);
  EXPECT_EQ(h.Count(), 100u);
  EXPECT_EQ(h.Sum(), -1.5);
  EXPECT_EQ(h.StartTimestamp(), Timestamp(1));
  EXPECT_EQ(h.Timestamp(), Timestamp(2));
  EXPECT_EQ(h.Flags(), MetricDataPointFlags(7));

  Field<v1::ExponentialHistogramDataPoint> ef;
  const ExponentialHistogramDataPoint e = ExponentialHistogramDataPointSlice(&ef).AppendEmpty();
  e.SetScale(-3);
  e.SetZeroCount(4);
  // Negative() returns a temporary handle, but it views the range inside the point, so the write
  // is visible in the record checked below.
  e.Negative().SetOffset(-2);
  EXPECT_EQ(e.Scale(), -3);
  EXPECT_EQ(e.ZeroCount(), 4u);
  EXPECT_EQ(e.orig->Negative.Offset, -2);
}

TEST(DistributionPointsTest, HistogramCopySharesTheNumberLists) {
  Field<v1::HistogramDataPoint> field;
  const HistogramDataPointSlice list(&field);
  const HistogramDataPoint src = list.AppendEmpty();
  const HistogramDataPoint dst = list.AppendEmpty();
  // This variable is a holder too: after the copy, counts, src and dst all refer to one list.
  protort::Slice<uint64_t> counts{1, 2, 3};
  src.SetBucketCounts(counts);
  src.SetExplicitBounds({0.5, 1.5});
  src.Attributes().InsertString("k", "v");
  src.Exemplars().AppendEmpty().SetIntVal(1);
  src.SetCount(6);
  src.SetFlags(MetricDataPointFlags(1));
  src.CopyTo(dst);

  EXPECT_EQ(dst.BucketCounts(), counts);
  EXPECT_EQ(dst.ExplicitBounds(), src.ExplicitBounds());
  EXPECT_EQ(dst.Count(), 6u);
  EXPECT_EQ(dst.Attributes().Len(), 1);
  EXPECT_EQ(dst.Exemplars().Len(), 1);
  EXPECT_EQ(dst.Flags(), MetricDataPointFlags(1));

  // An element written through one holder is seen through every holder.
  counts[0] = 10;
  EXPECT_EQ(dst.BucketCounts()[0], 10u);
  src.BucketCounts()[1] = 20;
  EXPECT_EQ(dst.BucketCounts()[1], 20u);
  // A new list on one holder leaves the others with theirs.
  src.SetBucketCounts({9});
  src.SetExplicitBounds({});
  // dst still has the original list with both writes in it: 1 became 10 through counts, 2 became
  // 20 through src, and 3 was left alone.
  EXPECT_EQ(dst.BucketCounts(), (protort::Slice<uint64_t>{10, 20, 3}));
  EXPECT_EQ(dst.ExplicitBounds(), (protort::Slice<double>{0.5, 1.5}));

  // MoveTo hands the lists over.
  dst.MoveTo(src);
  // The list from dst replaces the {9} that src was given above.
  EXPECT_EQ(src.BucketCounts(), (protort::Slice<uint64_t>{10, 20, 3}));
  // IsNull asks for more than empty(): the source has no list at all after the move.
  EXPECT_TRUE(dst.BucketCounts().IsNull());
}

TEST(DistributionPointsTest, ExponentialCopyAndMove) {
  Field<v1::ExponentialHistogramDataPoint> field;
  const ExponentialHistogramDataPointSlice list(&field);
  const ExponentialHistogramDataPoint src = list.AppendEmpty();
  const ExponentialHistogramDataPoint dst = list.AppendEmpty();
  src.Positive().SetOffset(3);
  src.Positive().SetBucketCounts({1, 2});
  // The two ranges differ in offset and in counts, so a copy that crossed positive and negative
  // would be noticed.
  src.Negative().SetOffset(-4);
  src.Negative().SetBucketCounts({5});
  src.SetScale(2);
  src.SetZeroCount(1);
  src.Exemplars().AppendEmpty();
  src.CopyTo(dst);
  EXPECT_EQ(dst.Positive().Offset(), 3);
  EXPECT_EQ(dst.Positive().BucketCounts(), (protort::Slice<uint64_t>{1, 2}));
  EXPECT_EQ(dst.Negative().Offset(), -4);
  EXPECT_EQ(dst.Negative().BucketCounts(), (protort::Slice<uint64_t>{5}));
  EXPECT_EQ(dst.Scale(), 2);
  EXPECT_EQ(dst.ZeroCount(), 1u);
  EXPECT_EQ(dst.Exemplars().Len(), 1);

  // A bucket handle taken before a move views the emptied source range.
  const Buckets before = src.Positive();
  // The target lies in a second vector, so the move goes between two lists while the source record
  // remains in field.
  std::vector<std::unique_ptr<v1::ExponentialHistogramDataPoint>> other_field;
  const ExponentialHistogramDataPoint moved =
      ExponentialHistogramDataPointSlice(&other_field).AppendEmpty();
  src.MoveTo(moved);
  // The range is embedded in the source record, which the move resets but does not free, so the
  // earlier handle is still valid and reads 0 where it read 3.
  EXPECT_EQ(before.Offset(), 0);
  EXPECT_TRUE(before.BucketCounts().empty());
  EXPECT_EQ(moved.Positive().Offset(), 3);
  EXPECT_EQ(moved.Positive().BucketCounts().size(), 2u);

  // A range moved out of its point stays there, empty.
  moved.Negative().MoveTo(moved.Positive());
  // The negative range, offset -4, has overwritten the positive one, whose offset was 3.
  EXPECT_EQ(moved.Positive().Offset(), -4);
  EXPECT_EQ(moved.Negative().Offset(), 0);
  EXPECT_TRUE(moved.Negative().BucketCounts().IsNull());
}

TEST(DistributionPointsTest, SummaryCopyFromAShorterList) {
  Field<v1::SummaryDataPoint> field;
  const SummaryDataPointSlice list(&field);
  const SummaryDataPoint src = list.AppendEmpty();
  const SummaryDataPoint dst = list.AppendEmpty();
  for (double q : {0.5, 0.9}) src.QuantileValues().AppendEmpty().SetQuantile(q);
  // dst starts with three entries that have values but no quantiles, so the copy has to shrink the
  // list to two and overwrite what remains. A leftover from the first entry would show below as a
  // value of 0.1 instead of 0.0.
  for (double q : {0.1, 0.2, 0.3}) dst.QuantileValues().AppendEmpty().SetValue(q);
  src.SetCount(2);
  src.SetSum(4.5);
  src.CopyTo(dst);
  ASSERT_EQ(dst.QuantileValues().Len(), 2);
  EXPECT_EQ(dst.QuantileValues().At(0).Quantile(), 0.5);
  EXPECT_EQ(dst.QuantileValues().At(0).Value(), 0.0);
  EXPECT_EQ(dst.QuantileValues().At(1).Quantile(), 0.9);
  EXPECT_EQ(dst.Count(), 2u);
  EXPECT_EQ(dst.Sum(), 4.5);
}

TEST(DistributionPointsTest, QuantilesSortStablyAndMove) {
  Field<v1::SummaryDataPoint_ValueAtQuantile> field;
  const ValueAtQuantileSlice list(&field);
  const double entries[][2] = {{0.9, 1}, {0.5, 2}, {0.9, 3}, {0.5, 4}};
  for (const auto& [q, v] : entries) {
    const ValueAtQuantile e = list.AppendEmpty();
    e.SetQuantile(q);
    e.SetValue(v);
  }
  // The comparison looks at the quantile alone, so entries with equal quantiles must keep the
  // order they were appended in. The values 2 and 4 (quantile 0.5) come first, then 1 and 3
  // (quantile 0.9).
  list.Sort([](ValueAtQuantile a, ValueAtQuantile b) { return a.Quantile() < b.Quantile(); });
  std::vector<double> values;
  for (int64_t i = 0; i < list.Len(); ++i) values.push_back(list.At(i).Value());
  EXPECT_EQ(values, (std::vector<double>{2, 4, 1, 3}));

  // Entry 0 holds quantile 0.5 and value 2 after the sort. The move overwrites entry 1 with them
  // and leaves entry 0 in the list with both fields zero.
  list.At(0).MoveTo(list.At(1));
  EXPECT_EQ(list.At(1).Value(), 2);
  EXPECT_EQ(list.At(0).Quantile(), 0.0);
  EXPECT_EQ(list.At(0).Value(), 0.0);
}

}  // namespace
}  // namespace ambrel::pdata
