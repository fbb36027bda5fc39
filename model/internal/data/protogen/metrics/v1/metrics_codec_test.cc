// The binary encoding of the metric records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/testing/trees.h"
#include "platform/protort/testing/codec_testing.h"

namespace ambrel::proto::metrics::v1 {
namespace {

using protort::Slice;
using protort::test::Encoded;
using protort::test::Hex;
using protort::test::ToHex;

// A failed decode is reported as a non-fatal failure and the partly filled record is still
// returned, so the caller's checks run on. The ASSERT macros can't be used here because the
// function returns a value.
template <class R>
R Decoded(const std::string& hex) {
  R r;
  const Error err = r.Unmarshal(Hex(hex));
  EXPECT_FALSE(err) << err.message();
  return r;
}

TEST(MetricsCodecTest, DataPointsAsWritten) {
  NumberDataPoint p;
  // A record whose plain fields are all zero encodes to nothing. Below, each key byte is the field
  // number times 8 plus the wire type: 0x11 is field 2 as a fixed 64-bit value, 0x40 is field 8 as
  // a varint.
  EXPECT_EQ(Encoded(p), "");
  p.StartTimeUnixNano = 1;
  p.TimeUnixNano = 2;
  p.Value = NumberDataPoint_AsInt{5};
  p.Flags = 1;
  EXPECT_EQ(
      Encoded(p),
      "11 01 00 00 00 00 00 00 00 19 02 00 00 00 00 00 00 00 31 05 00 00 00 00 00 00 00 40 01");

  NumberDataPoint q;
  // A one-of member is written even at zero, since being set is what counts.
  q.Value = NumberDataPoint_AsInt{0};
  EXPECT_EQ(Encoded(q), "31 00 00 00 00 00 00 00 00");
  // The value is field 4 (0x21) yet follows field 5 (0x2a), because a one-of is written at the
  // place of its highest member, here field 6. Its negative zero keeps the sign bit, the final 80.
  q.Value = NumberDataPoint_AsDouble{-0.0};
  q.Exemplars.emplace_back();
  q.Attributes.emplace_back();
  q.Attributes.back().Key = "a";
  EXPECT_EQ(Encoded(q), "2a 04 22 00 2a 00 21 00 00 00 00 00 00 00 80 3a 05 0a 01 61 12 00")
      << "the exemplars, the value, then the attributes";

  Exemplar e;
  // Both identifiers are written even when empty, each as a key with length 0.
  EXPECT_EQ(Encoded(e), "22 00 2a 00");
  e.Value = Exemplar_AsDouble{0};
  EXPECT_EQ(Encoded(e), "22 00 2a 00 19 00 00 00 00 00 00 00 00");
  e.SpanId = data::SpanID({1, 2, 3, 4, 5, 6, 7, 8});
  // Ten bytes print as 20 digits and 9 spaces, hence the 29 characters.
  EXPECT_EQ(Encoded(e).substr(0, 29), "22 08 01 02 03 04 05 06 07 08");

  ExponentialHistogramDataPoint ep;
  // The positive and negative buckets are held by value, so both are written even when empty.
  EXPECT_EQ(Encoded(ep), "42 00 4a 00");
  // Scale is zigzag coded: -1 becomes 1, a single byte.
  ep.Scale = -1;
  EXPECT_EQ(Encoded(ep), "30 01 42 00 4a 00");

  ExponentialHistogramDataPoint_Buckets b;
  // Zigzag turns -2 into 3. The counts are packed varints: 300 is 2 * 128 + 44, so ac 02, and with
  // the 1 before it the payload is 3 bytes.
  b.Offset = -2;
  b.BucketCounts = Slice<uint64_t>{1, 300};
  EXPECT_EQ(Encoded(b), "08 03 12 03 01 ac 02");
  b.Offset = 0;
  // A list is left out for having no elements, not for holding zeros, so a single zero count still
  // takes a payload byte.
  b.BucketCounts = Slice<uint64_t>{0};
  EXPECT_EQ(Encoded(b), "12 01 00");

  HistogramDataPoint h;
  h.BucketCounts = Slice<uint64_t>{1, 2};
  h.ExplicitBounds = Slice<double>{0.5};
  EXPECT_EQ(Encoded(h),
            "32 10 01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 3a 08 00 00 00 00 00 00 e0 3f");
  HistogramDataPoint nan;
  // NaN differs from zero and is written, while -0.0 compares equal to zero and is dropped. In a
  // plain field the sign of zero is therefore lost, unlike in the one-of above.
  nan.Sum = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Encoded(nan), "29 00 00 00 00 00 00 f8 7f");
  nan.Sum = -0.0;
  EXPECT_EQ(Encoded(nan), "");

  SummaryDataPoint_ValueAtQuantile v;
  v.Quantile = 0.5;
  EXPECT_EQ(Encoded(v), "09 00 00 00 00 00 00 e0 3f");
  SummaryDataPoint sp;
  sp.QuantileValues.push_back(std::make_unique<SummaryDataPoint_ValueAtQuantile>());
  sp.QuantileValues.push_back(nullptr);
  EXPECT_EQ(Encoded(sp), "32 00 32 00") << "a null entry is written as an empty record";
}

TEST(MetricsCodecTest, MetricsAsWritten) {
  Sum s;
  s.AggregationTemporality = AggregationTemporality_AGGREGATION_TEMPORALITY_CUMULATIVE;
  s.IsMonotonic = true;
  EXPECT_EQ(Encoded(s), "10 02 18 01");
  // A negative enum value is sign-extended to 64 bits, which makes its varint ten bytes long.
  s.AggregationTemporality = static_cast<AggregationTemporality>(-1);
  s.IsMonotonic = false;
  EXPECT_EQ(Encoded(s), "10 ff ff ff ff ff ff ff ff ff 01");

  Metric m;
  m.Name = "m";
  m.Data = Metric_Gauge{std::make_unique<Gauge>()};
  EXPECT_EQ(Encoded(m), "0a 01 6d 2a 00");
  m.Data = Metric_Gauge{};
  EXPECT_EQ(Encoded(m), "0a 01 6d") << "a member without a record writes nothing";
  auto sum = std::make_unique<Sum>();
  sum->AggregationTemporality = AggregationTemporality_AGGREGATION_TEMPORALITY_CUMULATIVE;
  sum->DataPoints.push_back(std::make_unique<NumberDataPoint>());
  sum->DataPoints.back()->Value = NumberDataPoint_AsInt{7};
  m.Data = Metric_Sum{std::move(sum)};
  // The lengths nest: the point takes 9 bytes, its key and length 2 more, and the temporality 2,
  // giving the sum's 0d, or 13.
  EXPECT_EQ(Encoded(m), "0a 01 6d 3a 0d 0a 09 31 07 00 00 00 00 00 00 00 10 02");

  MetricsData md;
  md.ResourceMetrics.push_back(std::make_unique<ResourceMetrics>());
  // The inner 0a 00 is the embedded resource, written although it is empty.
  EXPECT_EQ(Encoded(md), "0a 02 0a 00");
  EXPECT_EQ(Encoded(InstrumentationLibraryMetrics()), "0a 00");
}

TEST(MetricsCodecTest, WholeTreesRoundTrip) {
  const MetricsData md = protogen::testing::SampleMetrics();
  auto [bytes, err] = md.Marshal();
  ASSERT_FALSE(err);
  // Size must agree exactly with the bytes that Marshal produces.
  ASSERT_EQ(bytes.size(), md.Size());
  MetricsData back;
  ASSERT_FALSE(back.Unmarshal(bytes));
  EXPECT_EQ(back, md);
  EXPECT_EQ(back.Marshal().value, bytes);

  // The exceptions: a null list entry reads back as an empty record, a data
  // member without a record as no member, a float -0 as +0.
  MetricsData odd;
  odd.ResourceMetrics.push_back(nullptr);
  odd.ResourceMetrics.push_back(std::make_unique<ResourceMetrics>());
  auto ilm = std::make_unique<InstrumentationLibraryMetrics>();
  ilm->Metrics.push_back(std::make_unique<Metric>());
  ilm->Metrics.back()->Data = Metric_Summary{};
  odd.ResourceMetrics.back()->InstrumentationLibraryMetrics.push_back(std::move(ilm));
  MetricsData odd_back;
  ASSERT_FALSE(odd_back.Unmarshal(odd.Marshal().value));
  ASSERT_NE(odd_back.ResourceMetrics[0], nullptr);
  // Index 0 is the state with no member set; the summary without a record wrote no bytes to read
  // back.
  EXPECT_EQ(odd_back.ResourceMetrics[1]->InstrumentationLibraryMetrics[0]->Metrics[0]->Data.index(),
            0u);

  SummaryDataPoint_ValueAtQuantile neg;
  neg.Value = -0.0;
  EXPECT_EQ(Encoded(neg), "");
}

TEST(MetricsCodecTest, OneOfsTakeTheLastOccurrence) {
  const Metric two = Decoded<Metric>("2a 02 0a 00  3a 02 0a 00");
  EXPECT_EQ(two.Data.index(), 2u) << "a gauge then a sum: the sum";
  // The first gauge has one point and the second has two, so merging them would give three. The
  // one-of replaces its member instead.
  const Metric gauges = Decoded<Metric>("2a 04 0a 02 40 01  2a 06 0a 00 0a 02 40 02");
  ASSERT_NE(gauges.GetGauge(), nullptr);
  ASSERT_EQ(gauges.GetGauge()->DataPoints.size(), 2u) << "the second gauge alone";
  EXPECT_EQ(gauges.GetGauge()->DataPoints[1]->Flags, 2u);

  // The varint after key 40 is cut off at 80. The new gauge would be stored once it had decoded in
  // full, so the sum from the first call survives.
  Metric failed = Decoded<Metric>("3a 00");
  EXPECT_EQ(failed.Unmarshal(Hex("2a 04 0a 02 40 80")), errors::ErrUnexpectedEOF());
  EXPECT_NE(failed.GetSum(), nullptr) << "the member set before stays";

  const auto p = Decoded<NumberDataPoint>("31 05 00 00 00 00 00 00 00  21 00 00 00 00 00 00 f0 3f");
  EXPECT_EQ(p.Value.index(), 1u);
  EXPECT_EQ(p.GetAsDouble(), 1.0);
  EXPECT_EQ(NumberDataPoint().Unmarshal(Hex("20 00")).message(),
            "proto: wrong wireType = 0 for field AsDouble");
}

TEST(MetricsCodecTest, RepeatedNumbers) {
  // Key 32 carries a packed run and key 31 a single element of the same field. Both forms append,
  // in the order they arrive.
  const auto h = Decoded<HistogramDataPoint>(
      "32 10 01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00  31 03 00 00 00 00 00 00 00"
      "  3a 10 00 00 00 00 00 00 e0 3f 00 00 00 00 00 00 f0 3f");
  EXPECT_EQ(std::vector<uint64_t>(h.BucketCounts.begin(), h.BucketCounts.end()),
            (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_EQ(std::vector<double>(h.ExplicitBounds.begin(), h.ExplicitBounds.end()),
            (std::vector<double>{0.5, 1.0}));
  const auto b = Decoded<ExponentialHistogramDataPoint_Buckets>("12 03 01 ac 02  10 05");
  EXPECT_EQ(std::vector<uint64_t>(b.BucketCounts.begin(), b.BucketCounts.end()),
            (std::vector<uint64_t>{1, 300, 5}));

  EXPECT_EQ(HistogramDataPoint().Unmarshal(Hex("30 00")).message(),
            "proto: wrong wireType = 0 for field BucketCounts");
  EXPECT_EQ(HistogramDataPoint().Unmarshal(Hex("38 00")).message(),
            "proto: wrong wireType = 0 for field ExplicitBounds");
  // The key alone is enough for this error, as the wire type is checked before any value is read.
  EXPECT_EQ(ExponentialHistogramDataPoint_Buckets().Unmarshal(Hex("11")).message(),
            "proto: wrong wireType = 1 for field BucketCounts");

  HistogramDataPoint faulty;
  // The length promises 16 bytes but 2 follow. The list must still be null, so nothing may be
  // stored before the length is checked.
  EXPECT_EQ(faulty.Unmarshal(Hex("32 10 01 00")), errors::ErrUnexpectedEOF());
  EXPECT_TRUE(faulty.BucketCounts.IsNull());
  // Nine 80 bytes and 01 set bit 63, which makes the length negative as a signed number.
  EXPECT_EQ(faulty.Unmarshal(Hex("3a 80 80 80 80 80 80 80 80 80 01")), ErrInvalidLengthMetrics());
  EXPECT_TRUE(faulty.ExplicitBounds.IsNull());

  HistogramDataPoint held;
  held.ExplicitBounds = Slice<double>{2.0};
  const Slice<double> shared = held.ExplicitBounds;
  // Decoding appends 0.5 to the 2.0 already present rather than replacing the list.
  ASSERT_FALSE(held.Unmarshal(Hex("3a 08 00 00 00 00 00 00 e0 3f")));
  EXPECT_EQ(held.ExplicitBounds.size(), 2u);
  EXPECT_EQ(shared.size(), 1u) << "a holder of the old storage keeps its length";
}

TEST(MetricsCodecTest, NumberForms) {
  struct Case {
    const char* varint;
    int32_t decoded;
  };
  // The last varint is 2^32 + 2. Its upper bits are dropped first, leaving 2, which zigzag decodes
  // to 1.
  for (const Case& c :
       std::vector<Case>{{"01", -1}, {"ff ff ff ff 0f", -2147483647 - 1}, {"82 80 80 80 10", 1}}) {
    SCOPED_TRACE(c.varint);
    EXPECT_EQ(Decoded<ExponentialHistogramDataPoint>(std::string("30 ") + c.varint).Scale,
              c.decoded);
    EXPECT_EQ(Decoded<ExponentialHistogramDataPoint_Buckets>(std::string("08 ") + c.varint).Offset,
              c.decoded);
  }
  // The bool's varint is 2^32, whose low 32 bits are zero, so it must be tested before any
  // narrowing. The enum keeps 7 although no name belongs to it.
  const auto s = Decoded<Sum>("18 80 80 80 80 10  10 07");
  EXPECT_TRUE(s.IsMonotonic);
  EXPECT_EQ(s.AggregationTemporality, 7);
  // Flags is 32 bits wide, so 2^32 wraps to 0.
  EXPECT_EQ(Decoded<NumberDataPoint>("40 80 80 80 80 10").Flags, 0u);
}

TEST(MetricsCodecTest, Identifiers) {
  Exemplar e = Decoded<Exemplar>("22 08 01 02 03 04 05 06 07 08");
  EXPECT_EQ(e.SpanId, data::SpanID({1, 2, 3, 4, 5, 6, 7, 8}));
  // A zero-length identifier is accepted and clears the one held. Other wrong lengths are errors,
  // and eight bytes suit a span but not a trace.
  ASSERT_FALSE(e.Unmarshal(Hex("22 00")));
  EXPECT_TRUE(e.SpanId.IsEmpty());
  EXPECT_EQ(e.Unmarshal(Hex("22 05 01 02 03 04 05")).message(), "invalid length for SpanID");
  EXPECT_EQ(e.Unmarshal(Hex("2a 08 01 02 03 04 05 06 07 08")).message(),
            "invalid length for TraceID");
}

TEST(MetricsCodecTest, UnknownFieldsAndErrors) {
  const Metric m = Decoded<Metric>("22 01 78  0a 01 6d");  // field 4 is reserved
  EXPECT_EQ(m.Name, "m");
  // 0b opens a group and 0c closes it. The whole group is skipped, including the varint inside,
  // and decoding resumes at key 40.
  const auto p = Decoded<NumberDataPoint>("0b 08 01 0c  40 03");  // a group as field 1
  EXPECT_EQ(p.Flags, 3u);
  EXPECT_EQ(ExponentialHistogramDataPoint_Buckets().Unmarshal(Hex("0c")).message(),
            "proto: Buckets: wiretype end group for non-group");
  EXPECT_EQ(SummaryDataPoint_ValueAtQuantile().Unmarshal(Hex("00")).message(),
            "proto: ValueAtQuantile: illegal tag 0 (wire type 0)");
  // Field 1 is known, so its own wire type check names it. Key 27 below is the unknown field 4,
  // and there the skipping code reports the bad type.
  EXPECT_EQ(Metric().Unmarshal(Hex("0e")).message(), "proto: wrong wireType = 6 for field Name");
  EXPECT_EQ(Metric().Unmarshal(Hex("27")).message(), "proto: illegal wireType 7");

  // The resource is embedded by value and decoded in place, so a second occurrence adds to it,
  // unlike a one-of member.
  const auto rm = Decoded<ResourceMetrics>("0a 05 0a 03 0a 01 61  0a 05 0a 03 0a 01 62");
  ASSERT_EQ(rm.Resource.Attributes.size(), 2u) << "two resource fields merge";
  EXPECT_EQ(rm.Resource.Attributes[1].Key, "b");

  // An attribute's own fault comes through every level unchanged.
  std::vector<uint8_t> bytes = Hex("80 80 80 80 80 80 80 80 80 80 01");  // a key too long
  // The message is built from the inside out: each pass puts the length and then the key in front.
  // The lengths run from 11 to 21, so one byte holds each.
  for (uint8_t key : {0x3a, 0x0a, 0x2a, 0x12, 0x12, 0x0a}) {  // attribute, point, gauge, ...
    bytes.insert(bytes.begin(), static_cast<uint8_t>(bytes.size()));
    bytes.insert(bytes.begin(), key);
  }
  MetricsData md;
  EXPECT_EQ(md.Unmarshal(bytes), common::v1::ErrIntOverflowCommon());
  // A list entry is added before its content is decoded, so the path down to the metric exists
  // despite the error.
  ASSERT_EQ(md.ResourceMetrics.size(), 1u);
  const auto& points =
      md.ResourceMetrics[0]->InstrumentationLibraryMetrics[0]->Metrics[0]->GetGauge();
  EXPECT_EQ(points, nullptr) << "the gauge whose point failed is not set";

  Gauge g;
  // The attribute's key claims 5 bytes and has 1.
  EXPECT_EQ(g.Unmarshal(Hex("0a 05 3a 03 0a 05 61")), errors::ErrUnexpectedEOF());
  ASSERT_EQ(g.DataPoints.size(), 1u);
  ASSERT_EQ(g.DataPoints[0]->Attributes.size(), 1u) << "the point and its attribute stay";
  EXPECT_EQ(Gauge().Unmarshal(Hex("0a 03 3a 01 08")).message(),
            "proto: wrong wireType = 0 for field Key");
}

TEST(MetricsCodecTest, PackageHelpers) {
  EXPECT_EQ(sovMetrics(0), 1u);
  EXPECT_EQ(sozMetrics(static_cast<uint64_t>(int64_t{-1})), 1u);
  // The value is widened to 64 bits with its sign before zigzag coding, giving 2^32 - 1, which
  // needs 5 bytes.
  EXPECT_EQ(sozMetrics(static_cast<uint64_t>(int64_t{-2147483647 - 1})), 5u);
  std::vector<uint8_t> buf(2);
  // The varint is written so that it ends just before offset 2, and the result is where it starts:
  // two bytes for 300, so 0.
  EXPECT_EQ(encodeVarintMetrics(buf, 2, 300), 0u);
  EXPECT_EQ(skipMetrics(Hex("0c")).err, ErrUnexpectedEndOfGroupMetrics());
  EXPECT_EQ(skipMetrics(Hex("0a 80 80 80 80 80 80 80 80 80 01")).err, ErrInvalidLengthMetrics());
  // This length has one more 80 than the one above, so it overflows 64 bits before its sign can
  // matter.
  EXPECT_EQ(Metric().Unmarshal(Hex("0a 80 80 80 80 80 80 80 80 80 80 01")),
            ErrIntOverflowMetrics());
}

}  // namespace
}  // namespace ambrel::proto::metrics::v1
