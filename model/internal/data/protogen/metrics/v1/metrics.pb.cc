/*
 * Builds the constant descriptions of the metrics records and enumerations and ties them to the
 * types that the header declares. The value tables go into the enumeration infos, record and
 * enumeration infos are gathered by kFile, and the infos lead back to the file through FileRef.
 * The record members, the package's codec operations, String and EnumDescriptor are then defined
 * on top of these constants. RegisterSchema hands the file to a registry after the schemas it
 * imports.
 */
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"

#include "platform/protort/descriptor.h"
#include "platform/protort/options.h"

namespace ambrel::proto::metrics::v1 {

namespace {

using protort::RecordInfo;
using protort::ReservedRange;

// Declared ahead of its definition because the file and its records refer to each other: kFile
// needs the infos' addresses, and the infos need a way to the file. They store the address of
// FileRef, which reads kFile when called, not while the constants are built.
extern const protort::FileInfo kFile;
const protort::FileInfo& FileRef() { return kFile; }

// The value table is the one in the header that the name and value maps use, so one edit there
// reaches the lookups and this description.
constexpr protort::EnumInfo kAggregationTemporality{
    .full_name = "ambrel.proto.metrics.v1.AggregationTemporality",
    .schema_name = "ambrel.proto.metrics.v1.AggregationTemporality",
    .values = kAggregationTemporalityValues,
    .file = &FileRef};
constexpr protort::EnumInfo kDataPointFlags{.full_name = "ambrel.proto.metrics.v1.DataPointFlags",
                                            .schema_name = "ambrel.proto.metrics.v1.DataPointFlags",
                                            .values = kDataPointFlagsValues,
                                            .file = &FileRef};

// The RecordInfo of a record of this file without nested records.
template <class R>
constexpr RecordInfo Plain(std::string_view full_name, std::string_view type_name,
                           std::span<const ReservedRange> reserved = {}) {
  // The two names are passed separately because they differ for nested records:
  // ExponentialHistogramDataPoint.Buckets in the schema is ExponentialHistogramDataPoint_Buckets
  // in C++.
  return protort::MakeRecordInfo<R>(
      {.full_name = full_name, .type_name = type_name, .file = &FileRef, .reserved = reserved});
}

// Number 1 is the gap in the field lists of NumberDataPoint, HistogramDataPoint, SummaryDataPoint
// and Exemplar; a new field must not take it.
constexpr ReservedRange kReservedOne[] = {{1, 1}};
// The gaps between Metric's fields 3, 5, 7 and 9.
constexpr ReservedRange kMetricReserved[] = {{4, 4}, {6, 6}, {8, 8}};

constexpr RecordInfo kMetricsData =
    Plain<MetricsData>("ambrel.proto.metrics.v1.MetricsData", "MetricsData");
constexpr RecordInfo kResourceMetrics =
    Plain<ResourceMetrics>("ambrel.proto.metrics.v1.ResourceMetrics", "ResourceMetrics");
constexpr RecordInfo kInstrumentationLibraryMetrics = Plain<InstrumentationLibraryMetrics>(
    "ambrel.proto.metrics.v1.InstrumentationLibraryMetrics", "InstrumentationLibraryMetrics");
constexpr RecordInfo kMetric =
    Plain<Metric>("ambrel.proto.metrics.v1.Metric", "Metric", kMetricReserved);
constexpr RecordInfo kGauge = Plain<Gauge>("ambrel.proto.metrics.v1.Gauge", "Gauge");
constexpr RecordInfo kSum = Plain<Sum>("ambrel.proto.metrics.v1.Sum", "Sum");
constexpr RecordInfo kHistogram =
    Plain<Histogram>("ambrel.proto.metrics.v1.Histogram", "Histogram");
constexpr RecordInfo kExponentialHistogram = Plain<ExponentialHistogram>(
    "ambrel.proto.metrics.v1.ExponentialHistogram", "ExponentialHistogram");
constexpr RecordInfo kSummary = Plain<Summary>("ambrel.proto.metrics.v1.Summary", "Summary");
constexpr RecordInfo kNumberDataPoint = Plain<NumberDataPoint>(
    "ambrel.proto.metrics.v1.NumberDataPoint", "NumberDataPoint", kReservedOne);
constexpr RecordInfo kHistogramDataPoint = Plain<HistogramDataPoint>(
    "ambrel.proto.metrics.v1.HistogramDataPoint", "HistogramDataPoint", kReservedOne);

// Described before its parent, which lists its address. Being nested, it is left out of kRecords
// and is reached through the parent's info.
constexpr RecordInfo kBuckets = Plain<ExponentialHistogramDataPoint_Buckets>(
    "ambrel.proto.metrics.v1.ExponentialHistogramDataPoint.Buckets",
    "ExponentialHistogramDataPoint_Buckets");
constexpr const RecordInfo* kExponentialHistogramDataPointNested[] = {&kBuckets};
// Spelled out because Plain has no parameter for nested records.
constexpr protort::RecordInfo kExponentialHistogramDataPoint =
    protort::MakeRecordInfo<ExponentialHistogramDataPoint>(
        {.full_name = "ambrel.proto.metrics.v1.ExponentialHistogramDataPoint",
         .type_name = "ExponentialHistogramDataPoint",
         .file = &FileRef,
         .nested = kExponentialHistogramDataPointNested});

constexpr RecordInfo kValueAtQuantile = Plain<SummaryDataPoint_ValueAtQuantile>(
    "ambrel.proto.metrics.v1.SummaryDataPoint.ValueAtQuantile", "SummaryDataPoint_ValueAtQuantile");
constexpr const RecordInfo* kSummaryDataPointNested[] = {&kValueAtQuantile};
constexpr protort::RecordInfo kSummaryDataPoint = protort::MakeRecordInfo<SummaryDataPoint>(
    {.full_name = "ambrel.proto.metrics.v1.SummaryDataPoint",
     .type_name = "SummaryDataPoint",
     .file = &FileRef,
     .nested = kSummaryDataPointNested,
     .reserved = kReservedOne});

constexpr RecordInfo kExemplar =
    Plain<Exemplar>("ambrel.proto.metrics.v1.Exemplar", "Exemplar", kReservedOne);

// Keep this list in step with RegisterSchema below, which registers the same three schemas.
constexpr std::string_view kImports[] = {protort::options::kPath,
                                         "ambrel/proto/common/v1/common.proto",
                                         "ambrel/proto/resource/v1/resource.proto"};
// Index paths count positions among the top-level records, with Metric at 3 and Exemplar at 13, so
// an insertion in the middle would shift the later ones.
constexpr const RecordInfo* kRecords[] = {&kMetricsData,
                                          &kResourceMetrics,
                                          &kInstrumentationLibraryMetrics,
                                          &kMetric,
                                          &kGauge,
                                          &kSum,
                                          &kHistogram,
                                          &kExponentialHistogram,
                                          &kSummary,
                                          &kNumberDataPoint,
                                          &kHistogramDataPoint,
                                          &kExponentialHistogramDataPoint,
                                          &kSummaryDataPoint,
                                          &kExemplar};
constexpr const protort::EnumInfo* kEnums[] = {&kAggregationTemporality, &kDataPointFlags};

// The last two entries take kFile itself as a template argument, which the early declaration makes
// possible. Just their addresses are stored here.
constexpr protort::FileInfo kFile{.path = "ambrel/proto/metrics/v1/metrics.proto",
                                  .package = "ambrel.proto.metrics.v1",
                                  .imports = kImports,
                                  .records = kRecords,
                                  .enums = kEnums,
                                  .cpp_namespace = "ambrel::proto::metrics::v1",
                                  .compressed_descriptor = &protort::CompressedDescriptor<kFile>,
                                  .codec_errors = &protort::CodecErrorsOf<kFile>};

}  // namespace

// The argument selects the overload by its type; its value is ignored.
const protort::EnumInfo& ProtoEnumInfo(AggregationTemporality) { return kAggregationTemporality; }
const protort::EnumInfo& ProtoEnumInfo(DataPointFlags) { return kDataPointFlags; }

std::string String(AggregationTemporality v) {
  return protort::EnumString(kAggregationTemporality, v);
}
std::string String(DataPointFlags v) { return protort::EnumString(kDataPointFlags, v); }

protort::DescriptorRef EnumDescriptor(AggregationTemporality) {
  return protort::DescriptorOf(kAggregationTemporality);
}

// Joins each record type to its info. The two nested records need a line as well, which makes
// sixteen lines against the fourteen entries of kRecords.
PROTORT_RECORD_IMPL(MetricsData, kMetricsData)
PROTORT_RECORD_IMPL(ResourceMetrics, kResourceMetrics)
PROTORT_RECORD_IMPL(InstrumentationLibraryMetrics, kInstrumentationLibraryMetrics)
PROTORT_RECORD_IMPL(Metric, kMetric)
PROTORT_RECORD_IMPL(Gauge, kGauge)
PROTORT_RECORD_IMPL(Sum, kSum)
PROTORT_RECORD_IMPL(Histogram, kHistogram)
PROTORT_RECORD_IMPL(ExponentialHistogram, kExponentialHistogram)
PROTORT_RECORD_IMPL(Summary, kSummary)
PROTORT_RECORD_IMPL(NumberDataPoint, kNumberDataPoint)
PROTORT_RECORD_IMPL(HistogramDataPoint, kHistogramDataPoint)
PROTORT_RECORD_IMPL(ExponentialHistogramDataPoint_Buckets, kBuckets)
PROTORT_RECORD_IMPL(ExponentialHistogramDataPoint, kExponentialHistogramDataPoint)
PROTORT_RECORD_IMPL(SummaryDataPoint_ValueAtQuantile, kValueAtQuantile)
PROTORT_RECORD_IMPL(SummaryDataPoint, kSummaryDataPoint)
PROTORT_RECORD_IMPL(Exemplar, kExemplar)

PROTORT_PACKAGE_CODEC_DEFINITIONS(Metrics, kFile);

// kFile is a compile-time constant, so this also works from the static initializers of other
// source files.
const protort::FileInfo& File() { return kFile; }

void RegisterSchema(protort::Registry& registry) {
  // Imports go first so that the types this schema refers to, such as Resource and KeyValue, are
  // registered before its own contents.
  protort::options::RegisterSchema(registry);
  common::v1::RegisterSchema(registry);
  resource::v1::RegisterSchema(registry);
  protort::RegisterFileContents(registry, kFile);
}

}  // namespace ambrel::proto::metrics::v1
