/*
 * Checks the generated metric records against literal expected values: enum text, typed getters,
 * reset, descriptor paths, field tables, the text form and the codec's errors. Records are built
 * by filling their public fields, and a null record is read by way of OrZero, which gives a
 * reference whose getters return zero values. Several checks compare addresses rather than
 * contents, to prove that a getter or a descriptor refers to existing data instead of a copy.
 * SumMetric() supplies the metric that both the getter test and the text test start from.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"

namespace ambrel::proto::metrics::v1 {
namespace {

using protort::OrZero;

// A number that the enum's table lists gives its name, and one that it lacks gives signed decimal
// text. The number 2 shows both outcomes: it names a temporality, but the flags table ends at 1,
// so the same number prints as "2" there.
TEST(MetricsEnumsTest, TextWithDecimalFallback) {
  struct Case {
    int32_t value;
    std::string temporality;
    std::string flags;
  };
  const Case cases[] = {
      {0, "AGGREGATION_TEMPORALITY_UNSPECIFIED", "FLAG_NONE"},
      {1, "AGGREGATION_TEMPORALITY_DELTA", "FLAG_NO_RECORDED_VALUE"},
      {2, "AGGREGATION_TEMPORALITY_CUMULATIVE", "2"},
      {3, "3", "3"},
      {-1, "-1", "-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(String(static_cast<AggregationTemporality>(c.value)), c.temporality);
    EXPECT_EQ(String(static_cast<DataPointFlags>(c.value)), c.flags);
  }
  EXPECT_EQ(AggregationTemporality_name.Find(2), "AGGREGATION_TEMPORALITY_CUMULATIVE");
  EXPECT_EQ(AggregationTemporality_value.Find("AGGREGATION_TEMPORALITY_DELTA"), 1);
  // Look-up by name needs the full schema name; the bare suffix finds nothing, and the result is
  // an empty optional rather than 0, which would be a valid value.
  EXPECT_EQ(AggregationTemporality_value.Find("CUMULATIVE"), std::nullopt);
  EXPECT_EQ(DataPointFlags_name.size(), 2u);
  EXPECT_EQ(DataPointFlags_value.Find("FLAG_NO_RECORDED_VALUE"), 1);

  const protort::DescriptorRef d =
      EnumDescriptor(AggregationTemporality_AGGREGATION_TEMPORALITY_DELTA);
  // A path with one number is an index at the top level of the schema file, here the first enum.
  EXPECT_EQ(d.path, std::vector<int>{0});
  // Comparing data pointers holds only if the reference views the file's own compressed bytes.
  EXPECT_EQ(d.bytes.data(), File().compressed_descriptor().data());
}

// Gives the caller a metric named "m" whose Data holds an empty but non-null Sum.
std::unique_ptr<Metric> SumMetric() {
  auto m = std::make_unique<Metric>();
  m->Name = "m";
  m->Data = Metric_Sum{std::make_unique<Sum>()};
  return m;
}

TEST(MetricRecordTest, MemberGettersGiveOnlyTheirOwnKind) {
  const auto sum = SumMetric();
  EXPECT_EQ(sum->GetGauge(), nullptr);
  EXPECT_NE(sum->GetSum(), nullptr);
  // The getter lends the very Sum that the variant owns, so the pointer is valid only while the
  // metric keeps that member.
  EXPECT_EQ(sum->GetSum(), std::get<Metric_Sum>(sum->Data).Sum.get());
  EXPECT_EQ(sum->GetHistogram(), nullptr);
  EXPECT_EQ(sum->GetExponentialHistogram(), nullptr);
  EXPECT_EQ(sum->GetSummary(), nullptr);

  Metric empty;
  EXPECT_EQ(empty.GetGauge(), nullptr);
  auto null_member = std::make_unique<Metric>();
  // The gauge kind is chosen here but its pointer is null. GetGauge() then gives the same null as
  // for another kind, so only the index of Data tells the two cases apart.
  null_member->Data = Metric_Gauge{};
  EXPECT_EQ(null_member->GetGauge(), nullptr) << "a member that refers to no record";
  EXPECT_EQ(OrZero(static_cast<const Metric*>(nullptr)).GetGauge(), nullptr);
  // Index 0 is the variant's state with no member chosen.
  EXPECT_EQ(OrZero(static_cast<const Metric*>(nullptr)).GetData().index(), 0u);
}

// A point holds either a double or an integer, and asking for the other kind gives zero: 2.5 read
// as an integer is 0, not 2, and 7 read as a double is 0.0. Callers must look at the kind before
// they trust a zero.
TEST(MetricRecordTest, NumberGettersDoNotConvert) {
  NumberDataPoint d;
  d.Value = NumberDataPoint_AsDouble{2.5};
  EXPECT_EQ(d.GetAsInt(), 0);
  EXPECT_EQ(d.GetAsDouble(), 2.5);
  d.Value = NumberDataPoint_AsInt{7};
  EXPECT_EQ(d.GetAsDouble(), 0.0);
  EXPECT_EQ(d.GetAsInt(), 7);
  EXPECT_EQ(OrZero(static_cast<const NumberDataPoint*>(nullptr)).GetAsInt(), 0);
  EXPECT_EQ(OrZero(static_cast<const NumberDataPoint*>(nullptr)).GetAsDouble(), 0.0);

  Exemplar e;
  e.Value = Exemplar_AsDouble{-0.5};
  EXPECT_EQ(e.GetAsDouble(), -0.5);
  EXPECT_EQ(e.GetAsInt(), 0);
  EXPECT_EQ(OrZero(static_cast<const Exemplar*>(nullptr)).GetAsDouble(), 0.0);

  SummaryDataPoint_ValueAtQuantile q;
  // Unlike the two records above, this Value is a plain double, with no kind to choose.
  q.Value = 0.75;
  EXPECT_EQ(q.GetValue(), 0.75);
}

// Callers may chain getters through absent records without testing for null at each step. Lists
// come back empty, numbers zero, and one-of fields at index 0.
TEST(MetricRecordTest, GettersOfNullRecordsGiveZeroValues) {
  const auto& rm = OrZero(static_cast<const ResourceMetrics*>(nullptr));
  EXPECT_EQ(rm.GetSchemaUrl(), "");
  EXPECT_TRUE(rm.GetInstrumentationLibraryMetrics().empty());
  EXPECT_EQ(rm.GetResource(), resource::v1::Resource());
  EXPECT_TRUE(OrZero(static_cast<const MetricsData*>(nullptr)).GetResourceMetrics().empty());
  const auto& ilm = OrZero(static_cast<const InstrumentationLibraryMetrics*>(nullptr));
  EXPECT_EQ(ilm.GetInstrumentationLibrary().GetName(), "");
  EXPECT_TRUE(ilm.GetMetrics().empty());
  EXPECT_EQ(ilm.GetSchemaUrl(), "");
  const auto& m = OrZero(static_cast<const Metric*>(nullptr));
  // Joining the three strings lets one comparison show that each of them is empty.
  EXPECT_EQ(m.GetName() + m.GetDescription() + m.GetUnit(), "");
  EXPECT_TRUE(OrZero(static_cast<const Gauge*>(nullptr)).GetDataPoints().empty());
  const auto& sum = OrZero(static_cast<const Sum*>(nullptr));
  EXPECT_TRUE(sum.GetDataPoints().empty());
  EXPECT_EQ(sum.GetAggregationTemporality(),
            AggregationTemporality_AGGREGATION_TEMPORALITY_UNSPECIFIED);
  EXPECT_FALSE(sum.GetIsMonotonic());
  EXPECT_EQ(OrZero(static_cast<const Histogram*>(nullptr)).GetAggregationTemporality(), 0);
  EXPECT_TRUE(OrZero(static_cast<const ExponentialHistogram*>(nullptr)).GetDataPoints().empty());
  EXPECT_TRUE(OrZero(static_cast<const Summary*>(nullptr)).GetDataPoints().empty());

  const auto& n = OrZero(static_cast<const NumberDataPoint*>(nullptr));
  EXPECT_TRUE(n.GetAttributes().empty());
  EXPECT_EQ(n.GetStartTimeUnixNano() + n.GetTimeUnixNano() + n.GetFlags(), 0u);
  EXPECT_EQ(n.GetValue().index(), 0u);
  EXPECT_TRUE(n.GetExemplars().empty());

  const auto& h = OrZero(static_cast<const HistogramDataPoint*>(nullptr));
  EXPECT_EQ(h.GetCount(), 0u);
  EXPECT_EQ(h.GetSum(), 0.0);
  // Asks for the null state of the slice itself, which is more than having no elements.
  EXPECT_TRUE(h.GetBucketCounts().IsNull());
  EXPECT_TRUE(h.GetExplicitBounds().IsNull());

  const auto& e = OrZero(static_cast<const ExponentialHistogramDataPoint*>(nullptr));
  EXPECT_EQ(e.GetScale(), 0);
  EXPECT_EQ(e.GetZeroCount(), 0u);
  // The bucket records are embedded, so this chain has no pointer that could be null on the way.
  EXPECT_EQ(e.GetPositive().GetOffset(), 0);
  EXPECT_TRUE(e.GetNegative().GetBucketCounts().empty());

  const auto& s = OrZero(static_cast<const SummaryDataPoint*>(nullptr));
  EXPECT_TRUE(s.GetQuantileValues().empty());
  EXPECT_EQ(OrZero(static_cast<const SummaryDataPoint_ValueAtQuantile*>(nullptr)).GetQuantile(),
            0.0);
  EXPECT_TRUE(OrZero(static_cast<const Exemplar*>(nullptr)).GetFilteredAttributes().empty());
}

TEST(MetricRecordTest, EmbeddedGettersViewTheRecordItself) {
  ResourceMetrics rm;
  rm.Resource.DroppedAttributesCount = 4;
  EXPECT_EQ(&rm.GetResource(), &rm.Resource) << "no copy";
  EXPECT_EQ(rm.GetResource().GetDroppedAttributesCount(), 4u);
}

// A reset record must equal a newly made one, which includes giving up the one-of member and
// returning slices to null.
TEST(MetricRecordTest, ResetEmptiesEverything) {
  Metric m;
  m.Name = "n";
  m.Description = "d";
  m.Unit = "u";
  m.Data = Metric_Gauge{std::make_unique<Gauge>()};
  m.Reset();
  EXPECT_EQ(m, Metric());
  EXPECT_EQ(m.GetData().index(), 0u);

  ExponentialHistogramDataPoint p;
  p.Positive.Offset = 3;
  p.Positive.BucketCounts = protort::Slice<uint64_t>{1, 2};
  // A slice made with length zero is set on purpose: Reset must turn this one into a null slice
  // too, not just drop elements.
  p.Negative.BucketCounts = protort::Slice<uint64_t>::Make(0);
  p.Exemplars.resize(2);
  p.Reset();
  EXPECT_EQ(p.Positive.Offset, 0);
  EXPECT_TRUE(p.Positive.BucketCounts.IsNull());
  EXPECT_TRUE(p.Negative.BucketCounts.IsNull());
  // Zero capacity shows that the storage was released; std::vector's clear() alone would have kept
  // room for the two exemplars.
  EXPECT_EQ(p.Exemplars.capacity(), 0u);
}

TEST(MetricRecordTest, OneofWrappers) {
  std::vector<std::string> names;
  for (const protort::FieldInfo* f : Metric().XXX_OneofWrappers()) names.emplace_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"gauge", "sum", "histogram", "exponential_histogram",
                                             "summary"}));
  // Both results live until the end of the statement, so differing addresses mean that each call
  // hands out a list of its own.
  EXPECT_NE(Metric().XXX_OneofWrappers().data(), Metric().XXX_OneofWrappers().data());
  ASSERT_EQ(NumberDataPoint().XXX_OneofWrappers().size(), 2u);
  EXPECT_EQ(NumberDataPoint().XXX_OneofWrappers()[1]->json_name, "asInt");
  ASSERT_EQ(Exemplar().XXX_OneofWrappers().size(), 2u);
  EXPECT_EQ(Exemplar().XXX_OneofWrappers()[0]->number, 3);
}

// The first number is the record's index among the file's top-level messages, and a second one is
// the index among that record's nested types. Buckets is thus {11, 0}: the first type nested in
// message 11. Moving a message in the schema shifts the paths of those after it.
TEST(MetricRecordTest, DescriptorPaths) {
  struct Case {
    protort::DescriptorRef ref;
    std::vector<int> path;
  };
  const Case cases[] = {
      {MetricsData().Descriptor(), {0}},
      {ResourceMetrics().Descriptor(), {1}},
      {InstrumentationLibraryMetrics().Descriptor(), {2}},
      {Metric().Descriptor(), {3}},
      {Gauge().Descriptor(), {4}},
      {Sum().Descriptor(), {5}},
      {Histogram().Descriptor(), {6}},
      {ExponentialHistogram().Descriptor(), {7}},
      {Summary().Descriptor(), {8}},
      {NumberDataPoint().Descriptor(), {9}},
      {HistogramDataPoint().Descriptor(), {10}},
      {ExponentialHistogramDataPoint().Descriptor(), {11}},
      {ExponentialHistogramDataPoint_Buckets().Descriptor(), {11, 0}},
      {SummaryDataPoint().Descriptor(), {12}},
      {SummaryDataPoint_ValueAtQuantile().Descriptor(), {12, 0}},
      {Exemplar().Descriptor(), {13}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.ref.path, c.path);
    EXPECT_EQ(c.ref.bytes.data(), File().compressed_descriptor().data());
  }
}

// Type tells how a value is read, wire how it is framed. The two number kinds share a 64-bit frame
// and differ only in type, while a packed list keeps its element type but travels as one
// length-delimited run, hence kBytes.
TEST(MetricRecordTest, FieldPropertiesForTheCodecs) {
  struct Case {
    const protort::RecordInfo& record;
    std::string_view field;
    protort::Type type;
    protort::WireType wire;
    bool packed;
  };
  using protort::Type;
  using protort::WireType;
  const Case cases[] = {
      {NumberDataPoint::ProtoInfo(), "as_int", Type::kSfixed64, WireType::kFixed64, false},
      {NumberDataPoint::ProtoInfo(), "as_double", Type::kDouble, WireType::kFixed64, false},
      {NumberDataPoint::ProtoInfo(), "flags", Type::kUint32, WireType::kVarint, false},
      {HistogramDataPoint::ProtoInfo(), "bucket_counts", Type::kFixed64, WireType::kBytes, true},
      {HistogramDataPoint::ProtoInfo(), "explicit_bounds", Type::kDouble, WireType::kBytes, true},
      {ExponentialHistogramDataPoint_Buckets::ProtoInfo(), "bucket_counts", Type::kUint64,
       WireType::kBytes, true},
      {ExponentialHistogramDataPoint_Buckets::ProtoInfo(), "offset", Type::kSint32,
       WireType::kVarint, false},
      {ExponentialHistogramDataPoint::ProtoInfo(), "scale", Type::kSint32, WireType::kVarint,
       false},
      {Sum::ProtoInfo(), "aggregation_temporality", Type::kEnum, WireType::kVarint, false},
      {Exemplar::ProtoInfo(), "span_id", Type::kBytes, WireType::kBytes, false},
  };
  for (const Case& c : cases) {
    const protort::FieldInfo* f = c.record.FindField(c.field);
    // A name that is not found ends the test here, before the pointer is used.
    ASSERT_NE(f, nullptr) << c.field;
    EXPECT_EQ(f->type, c.type) << c.field;
    EXPECT_EQ(f->wire_type(), c.wire) << c.field;
    EXPECT_EQ(f->packed, c.packed) << c.field;
  }
  // FindField takes the JSON name as well as the schema name used in the table above.
  EXPECT_EQ(Sum::ProtoInfo().FindField("aggregationTemporality")->enumeration().full_name,
            "ambrel.proto.metrics.v1.AggregationTemporality");
  EXPECT_EQ(Exemplar::ProtoInfo().FindField("trace_id")->custom_type, "ambrel::data::TraceID");

  // The encoding's order: by number, a one-of at its highest member.
  std::vector<int32_t> order;
  // The walk goes from the highest number down and each entry is put in front, so the list ends up
  // in ascending order. The visits 8, 7, one-of, 5, 3, 2 give 2, 3, 5, 0, 7, 8.
  protort::ForEachEntry<NumberDataPoint, protort::WalkOrder::kDescendingNumber>([&](auto e) {
    if constexpr (protort::kIsOneof<decltype(e.kDef)>) {
      // Zero marks the one-of, since no protobuf field can have that number.
      order.insert(order.begin(), 0);
    } else {
      order.insert(order.begin(), e.kDef.info.number);
    }
  });
  EXPECT_EQ(order, (std::vector<int32_t>{2, 3, 5, 0, 7, 8}));
}

// Null entries in lists and a chosen member without a record must print as <nil> and survive a
// copy, not crash the walk.
TEST(MetricRecordTest, TextFormCopesWithNullEntries) {
  MetricsData data;
  data.ResourceMetrics.push_back(std::make_unique<ResourceMetrics>());
  data.ResourceMetrics.push_back(nullptr);
  auto& rm = *data.ResourceMetrics[0];
  rm.InstrumentationLibraryMetrics.push_back(std::make_unique<InstrumentationLibraryMetrics>());
  auto& ilm = *rm.InstrumentationLibraryMetrics[0];
  ilm.InstrumentationLibrary.Name = "lib";
  ilm.Metrics.push_back(SumMetric());
  auto& sum = *std::get<Metric_Sum>(ilm.Metrics[0]->Data).Sum;
  sum.AggregationTemporality = AggregationTemporality_AGGREGATION_TEMPORALITY_CUMULATIVE;
  sum.DataPoints.push_back(std::make_unique<NumberDataPoint>());
  sum.DataPoints.push_back(nullptr);
  // A chosen one-of member is printed even when it is zero, so "as_int: 0" appears in the text,
  // whereas plain fields left at zero are omitted.
  sum.DataPoints[0]->Value = NumberDataPoint_AsInt{0};
  sum.DataPoints[0]->Exemplars.emplace_back();
  sum.DataPoints[0]->Exemplars[0].SpanId = data::SpanID({0, 0, 0, 0, 0, 0, 0, 1});
  ilm.Metrics.push_back(std::make_unique<Metric>());
  ilm.Metrics.back()->Data = Metric_Summary{};
  EXPECT_EQ(data.String(),
            "resource_metrics { instrumentation_library_metrics { instrumentation_library "
            "{ name: \"lib\" } metrics { name: \"m\" sum { data_points { as_int: 0 exemplars "
            "{ span_id: \"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x01\" } } data_points: <nil> "
            "aggregation_temporality: AGGREGATION_TEMPORALITY_CUMULATIVE } } metrics { summary: "
            "<nil> } } } resource_metrics: <nil>");
  MetricsData copy;
  data.CopyTo(copy);
  // The lists hold unique_ptr, which cannot share records, so equality here has to compare what
  // the pointers refer to.
  EXPECT_EQ(copy, data);
  // The null entry keeps its place, so positions in the copy match those in the source.
  EXPECT_EQ(copy.ResourceMetrics[1], nullptr);
  EXPECT_EQ(protort::TextString(static_cast<const MetricsData*>(nullptr)), "<nil>");
}

TEST(MetricRecordTest, CodecErrors) {
  EXPECT_EQ(ErrInvalidLengthMetrics().message(),
            "proto: negative length found during unmarshaling");
  EXPECT_EQ(ErrIntOverflowMetrics().message(), "proto: integer overflow");
  EXPECT_EQ(ErrUnexpectedEndOfGroupMetrics().message(), "proto: unexpected end of group");
  // Error values belong to one package: comparing with the metrics value does not match an
  // overflow reported by the common package.
  EXPECT_NE(ErrIntOverflowMetrics(), common::v1::ErrIntOverflowCommon());
}

}  // namespace
}  // namespace ambrel::proto::metrics::v1
