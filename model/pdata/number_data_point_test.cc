/*
 * Checks the number point handle: the one-of value, the zero state, copying and moving, and after
 * that the flags, the type names and exemplars. The fixture owns a vector of records, and Point()
 * appends to it and returns a handle. GoogleTest builds a new fixture for each test, so no points
 * carry over. Much of the file turns on one rule: copying from a source without a value keeps the
 * destination's value, whereas moving replaces it and leaves the source zero.
 */
#include "model/pdata/number_data_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace ambrel::pdata {
namespace {

namespace v1 = proto::metrics::v1;

// Points in a list owned by the fixture.
class NumberDataPointTest : public ::testing::Test {
 protected:
  // Records are held by pointer, so handles from earlier calls stay valid as the list grows.
  NumberDataPoint Point() { return points_.AppendEmpty(); }

  // Owns the records; points_ refers to this vector by address.
  std::vector<std::unique_ptr<v1::NumberDataPoint>> field_;
  NumberDataPointSlice points_{&field_};
};

TEST_F(NumberDataPointTest, ValueStates) {
  using Set = std::function<void(NumberDataPoint)>;
  struct Case {
    const char* name;
    Set set;
    MetricValueType type;
    // The results expected from IntVal() and DoubleVal(); the getter of the kind not held reads 0.
    int64_t i;
    double d;
  };
  // The comma operator runs the setters from left to right, so the last one decides the kind.
  // After 7 then 2.5, IntVal() reads 0, neither the old 7 nor a converted 2; an integer 0 still
  // counts as a value of type Int.
  const Case cases[] = {
      {"fresh point", [](NumberDataPoint) {}, MetricValueTypeNone, 0, 0.0},
      {"7 then 2.5", [](NumberDataPoint p) { p.SetIntVal(7), p.SetDoubleVal(2.5); },
       MetricValueTypeDouble, 0, 2.5},
      {"0 on 2.5", [](NumberDataPoint p) { p.SetDoubleVal(2.5), p.SetIntVal(0); },
       MetricValueTypeInt, 0, 0.0},
      {"integer 5 reads no double", [](NumberDataPoint p) { p.SetIntVal(5); }, MetricValueTypeInt,
       5, 0.0},
  };
  for (const Case& c : cases) {
    const NumberDataPoint p = Point();
    c.set(p);
    EXPECT_EQ(p.Type(), c.type) << c.name;
    EXPECT_EQ(p.IntVal(), c.i) << c.name;
    EXPECT_EQ(p.DoubleVal(), c.d) << c.name;
  }
  // Kept out of the table because NaN is unequal to itself and would fail its EXPECT_EQ.
  const NumberDataPoint nan = Point();
  nan.SetDoubleVal(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(nan.Type(), MetricValueTypeDouble);
  EXPECT_TRUE(std::isnan(nan.DoubleVal()));
}

TEST_F(NumberDataPointTest, FreshPointIsZero) {
  const NumberDataPoint p = Point();
  EXPECT_EQ(p.StartTimestamp(), Timestamp());
  EXPECT_EQ(p.Timestamp(), Timestamp());
  EXPECT_EQ(p.Flags(), MetricDataPointFlagsNone);
  EXPECT_EQ(p.Attributes().Len(), 0);
  EXPECT_EQ(p.Exemplars().Len(), 0);
  EXPECT_EQ(p.orig->Attributes.capacity(), 0u);
  // Looks at the record itself, where the lines above go mainly through the getters.
  EXPECT_TRUE(protort::IsZero(*p.orig));
}

TEST_F(NumberDataPointTest, CopyTo) {
  // A source without a value leaves the destination's; the rest is copied.
  const NumberDataPoint src = Point();
  src.Attributes().InsertString("db", "a");
  src.SetStartTimestamp(Timestamp(1));
  src.SetTimestamp(Timestamp(2));
  src.Exemplars().AppendEmpty().SetIntVal(3);
  src.SetFlags(MetricDataPointFlags(1));

  const NumberDataPoint dst = Point();
  // The value 7 must survive the copy, while the attribute "old" must go.
  dst.SetIntVal(7);
  dst.Attributes().InsertInt("old", 1);
  src.CopyTo(dst);
  EXPECT_EQ(dst.Type(), MetricValueTypeInt);
  EXPECT_EQ(dst.IntVal(), 7);
  // Attributes are replaced as a whole, not merged; otherwise "old" would still be there.
  EXPECT_EQ(dst.Attributes().AsRaw(), src.Attributes().AsRaw());
  EXPECT_EQ(dst.StartTimestamp(), Timestamp(1));
  EXPECT_EQ(dst.Timestamp(), Timestamp(2));
  ASSERT_EQ(dst.Exemplars().Len(), 1);
  EXPECT_EQ(dst.Exemplars().At(0).IntVal(), 3);
  EXPECT_EQ(dst.Flags(), MetricDataPointFlags(1));

  // A double onto an integer.
  src.SetDoubleVal(1.5);
  src.CopyTo(dst);
  EXPECT_EQ(dst.Type(), MetricValueTypeDouble);
  // The integer is gone: it reads 0, neither the former 7 nor 1 converted from 1.5.
  EXPECT_EQ(dst.IntVal(), 0);
  EXPECT_EQ(dst.DoubleVal(), 1.5);

  // The copy is independent.
  src.Attributes().UpsertString("db", "b");
  // Attributes and exemplars are nested data, so each is changed in the source to show that the
  // copy has its own.
  src.Exemplars().At(0).SetIntVal(30);
  EXPECT_EQ(dst.Attributes().Get("db").first.StringVal(), "a");
  EXPECT_EQ(dst.Exemplars().At(0).IntVal(), 3);

  src.CopyTo(src);
  EXPECT_EQ(src.DoubleVal(), 1.5);
}

TEST_F(NumberDataPointTest, ListCopyReusingRecordsKeepsTheirValues) {
  std::vector<std::unique_ptr<v1::NumberDataPoint>> src_field;
  const NumberDataPointSlice src(&src_field);
  src.AppendEmpty().SetTimestamp(Timestamp(5));  // no value
  src.AppendEmpty().SetDoubleVal(2.5);

  // The destination starts as long as the source, with 7 and 8, so the copy has a record to reuse
  // at each index.
  Point().SetIntVal(7);
  Point().SetIntVal(8);
  const NumberDataPoint first = points_.At(0);
  src.CopyTo(points_);
  EXPECT_EQ(points_.At(0), first);
  // The source's first point has no value, so the old 7 now stands beside the copied time 5; the
  // second point's 8 gives way to 2.5.
  EXPECT_EQ(points_.At(0).IntVal(), 7);
  EXPECT_EQ(points_.At(0).Timestamp(), Timestamp(5));
  EXPECT_EQ(points_.At(1).Type(), MetricValueTypeDouble);

  // Into new records: a point without a value stays without one.
  std::vector<std::unique_ptr<v1::NumberDataPoint>> fresh_field;
  src.CopyTo(NumberDataPointSlice(&fresh_field));
  // New records have no earlier value to keep, so the first point stays at None.
  EXPECT_EQ(NumberDataPoint(fresh_field[0].get()).Type(), MetricValueTypeNone);
}

TEST_F(NumberDataPointTest, MoveTo) {
  const NumberDataPoint src = Point();
  src.SetIntVal(4);
  src.Attributes().InsertBool("k", true);
  src.Exemplars().AppendEmpty();
  src.SetFlags(MetricDataPointFlags(3));
  const NumberDataPoint dst = Point();
  dst.SetDoubleVal(1);

  // Done while the point is filled: a move that cleared its source without checking for itself
  // would lose the 4.
  src.MoveTo(src);
  EXPECT_EQ(src.IntVal(), 4);
  src.MoveTo(dst);
  EXPECT_EQ(dst.IntVal(), 4);
  EXPECT_EQ(dst.Attributes().Len(), 1);
  EXPECT_EQ(dst.Exemplars().Len(), 1);
  EXPECT_EQ(dst.Flags(), MetricDataPointFlags(3));
  EXPECT_EQ(src.Type(), MetricValueTypeNone);
  // Attributes, exemplars and flags are cleared along with the value.
  EXPECT_TRUE(protort::IsZero(*src.orig));
  EXPECT_EQ(points_.Len(), 2);  // nothing leaves the list
}

TEST(MetricDataPointFlagsTest, HasFlagAndString) {
  const struct {
    uint32_t set;
    uint32_t flag;
    bool has;
  } has_cases[] = {{1, 1, true},  {3, 1, true},  {0, 1, false},
                   {2, 1, false}, {1, 0, false}, {0xffffffff, 0, false}};
  // 3 contains bit 1 (3 & 1 = 1) and 2 does not. Asking for flag 0 gives false even with all bits
  // set, since nothing masked by 0 remains.
  for (const auto& c : has_cases) {
    EXPECT_EQ(MetricDataPointFlags(c.set).HasFlag(static_cast<MetricDataPointFlag>(c.flag)), c.has)
        << c.set << " & " << c.flag;
  }
  const std::pair<uint32_t, const char*> text_cases[] = {
      {0, "FLAG_NONE"}, {1, "FLAG_NO_RECORDED_VALUE"}, {2, "2"},
      {3, "3"},         {2147483648u, "-2147483648"},  {4294967295u, "-1"},
  };
  // Names belong to whole values, so 3 prints as "3" although it includes the named bit 1. Other
  // values print as signed 32-bit numbers: 2147483648 becomes -2147483648 and 4294967295 becomes
  // -1.
  for (const auto& [set, want] : text_cases) EXPECT_EQ(MetricDataPointFlags(set).String(), want);
  EXPECT_TRUE(MetricDataPointFlags(1).HasFlag(MetricDataPointFlagNoRecordedValue));
}

TEST(MetricValueTypeTest, String) {
  EXPECT_EQ(String(MetricValueTypeNone), "None");
  EXPECT_EQ(String(MetricValueTypeInt), "Int");
  EXPECT_EQ(String(MetricValueTypeDouble), "Double");
  // Values just past either end of the enumeration give an empty text, not a number.
  EXPECT_EQ(String(static_cast<MetricValueType>(3)), "");
  EXPECT_EQ(String(static_cast<MetricValueType>(-1)), "");
}

TEST(ExemplarTest, ValuesIdentifiersAndCopies) {
  // Exemplars are stored by value, unlike the points, so growing the vector would relocate them
  // and invalidate handles.
  std::vector<v1::Exemplar> field;
  const ExemplarSlice list(&field);
  // Room for both appends below, so that e stays valid when the second exemplar is added.
  list.EnsureCapacity(2);
  const Exemplar e = list.AppendEmpty();
  EXPECT_EQ(e.Type(), MetricValueTypeNone);
  EXPECT_TRUE(e.TraceID().IsEmpty());
  EXPECT_TRUE(e.SpanID().IsEmpty());

  TraceID trace = NewTraceID({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const SpanID span = NewSpanID({1, 2, 3, 4, 5, 6, 7, 8});
  e.SetTraceID(trace);
  e.SetSpanID(span);
  trace = NewTraceID({});  // the exemplar holds its own bytes
  // Two hex digits per byte, 32 for the 16 bytes: 10 prints as 0a and 16 as 10.
  EXPECT_EQ(e.TraceID().HexString(), "0102030405060708090a0b0c0d0e0f10");
  EXPECT_EQ(e.SpanID(), span);
  e.SetTimestamp(Timestamp(9));
  e.SetDoubleVal(0.5);
  e.FilteredAttributes().InsertInt("k", 1);

  const Exemplar d = list.AppendEmpty();
  // Gives the destination a value of the other kind, which the copy has to replace.
  d.SetIntVal(3);
  e.CopyTo(d);
  EXPECT_EQ(d.Type(), MetricValueTypeDouble);
  EXPECT_EQ(d.IntVal(), 0);
  EXPECT_EQ(d.DoubleVal(), 0.5);
  EXPECT_EQ(d.Timestamp(), Timestamp(9));
  EXPECT_EQ(d.TraceID(), e.TraceID());
  EXPECT_EQ(d.SpanID(), span);
  EXPECT_EQ(d.FilteredAttributes().Len(), 1);

  // MoveTo within one list; then a source without a value leaves the
  // destination's.
  list.At(1).SetIntVal(6);
  list.At(0).MoveTo(list.At(1));
  EXPECT_EQ(list.At(1).Type(), MetricValueTypeDouble);
  EXPECT_EQ(list.At(0).Type(), MetricValueTypeNone);
  list.At(1).SetIntVal(6);
  // The source was emptied by the move, so the 6 stays, but its empty trace ID is copied over the
  // old one.
  list.At(0).CopyTo(list.At(1));
  EXPECT_EQ(list.At(1).IntVal(), 6);
  EXPECT_TRUE(list.At(1).TraceID().IsEmpty());
}

}  // namespace
}  // namespace ambrel::pdata
