// The records of the schema package "ambrel.proto.metrics.v1"
// ("ambrel/proto/metrics/v1/metrics.proto"): a batch of metrics as a tree of
// records, from MetricsData down to the exemplar.
//
// Records follow the record contract of platform/protort/record.h. Fields
// stand in schema order, which is not always the order of their numbers.
#ifndef AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_METRICS_V1_METRICS_PB_H_
#define AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_METRICS_V1_METRICS_PB_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/internal/data/protogen/resource/v1/resource.pb.h"
#include "model/internal/data/spanid.h"
#include "model/internal/data/traceid.h"
#include "platform/errors/error.h"
#include "platform/protort/package.h"
#include "platform/protort/record.h"
#include "platform/protort/registry.h"
#include "platform/protort/schema.h"
#include "platform/protort/slice.h"
#include "platform/protort/wire.h"

namespace ambrel::proto::metrics::v1 {

// The aggregation temporality of sums and histograms. May hold values
// outside the table.
enum AggregationTemporality : int32_t {
  // The fixed int32_t base lets the type hold numbers such as 7 that no enumerator names, so a
  // switch over it needs a default branch. Zero is what a new record starts with.
  AggregationTemporality_AGGREGATION_TEMPORALITY_UNSPECIFIED = 0,
  AggregationTemporality_AGGREGATION_TEMPORALITY_DELTA = 1,
  AggregationTemporality_AGGREGATION_TEMPORALITY_CUMULATIVE = 2,
};

// One table feeds the name map, the value map and the enumeration's info in the .cc file. A new
// enumerator needs a row here as well; without it String would give the plain number.
inline constexpr protort::EnumValueInfo kAggregationTemporalityValues[] = {
    {0, "AGGREGATION_TEMPORALITY_UNSPECIFIED"},
    {1, "AGGREGATION_TEMPORALITY_DELTA"},
    {2, "AGGREGATION_TEMPORALITY_CUMULATIVE"},
};
inline constexpr protort::EnumNameMap AggregationTemporality_name{kAggregationTemporalityValues};
inline constexpr protort::EnumValueMap AggregationTemporality_value{kAggregationTemporalityValues};

// The names of the data points' flag bits. No field has this type: the
// points' Flags are plain uint32.
enum DataPointFlags : int32_t {
  DataPointFlags_FLAG_NONE = 0,
  // Bit 0 of a point's Flags. Test it with & and not with ==, since other bits may be set beside
  // it: Flags 3 has it too.
  DataPointFlags_FLAG_NO_RECORDED_VALUE = 1,
};

inline constexpr protort::EnumValueInfo kDataPointFlagsValues[] = {
    {0, "FLAG_NONE"},
    {1, "FLAG_NO_RECORDED_VALUE"},
};
inline constexpr protort::EnumNameMap DataPointFlags_name{kDataPointFlagsValues};
inline constexpr protort::EnumValueMap DataPointFlags_value{kDataPointFlagsValues};

const protort::EnumInfo& ProtoEnumInfo(AggregationTemporality);
const protort::EnumInfo& ProtoEnumInfo(DataPointFlags);

// The value's name, or its signed decimal text when the table lacks it.
std::string String(AggregationTemporality v);
// A combination of flags has no row in the table, so 3 comes out as "3".
std::string String(DataPointFlags v);

// The schema file's compressed descriptor and the enumeration's index path.
protort::DescriptorRef EnumDescriptor(AggregationTemporality);

// The records are defined from the batch down, so parents name children that are still incomplete.
// A unique_ptr member allows that as long as the child is complete where the pointer is destroyed.
// Records held by value, such as Exemplar and the Buckets record, are defined ahead of their users
// instead.
struct ResourceMetrics;
struct InstrumentationLibraryMetrics;
struct Metric;
struct Gauge;
struct Sum;
struct Histogram;
struct ExponentialHistogram;
struct Summary;
struct NumberDataPoint;
struct HistogramDataPoint;
struct ExponentialHistogramDataPoint;
struct SummaryDataPoint;
struct SummaryDataPoint_ValueAtQuantile;
struct Exemplar;

// The batch record.
struct MetricsData {
  PROTORT_RECORD(MetricsData);

  // The field has the name of its element type and hides it inside the record, which is why the
  // type is written v1::ResourceMetrics. The list owns its elements, and a vector of unique_ptr
  // has no copy of its own, so duplicating it takes a deep copy.
  std::vector<std::unique_ptr<v1::ResourceMetrics>> ResourceMetrics;

  const std::vector<std::unique_ptr<v1::ResourceMetrics>>& GetResourceMetrics() const {
    return ResourceMetrics;
  }
};

// One producing resource with its library groups.
struct ResourceMetrics {
  PROTORT_RECORD(ResourceMetrics);

  // Held by value, so a resource is present even when nothing was set, and GetResource has no null
  // case.
  resource::v1::Resource Resource;  // embedded
  std::vector<std::unique_ptr<v1::InstrumentationLibraryMetrics>> InstrumentationLibraryMetrics;
  std::string SchemaUrl;

  const resource::v1::Resource& GetResource() const { return Resource; }
  const std::vector<std::unique_ptr<v1::InstrumentationLibraryMetrics>>&
  GetInstrumentationLibraryMetrics() const {
    return InstrumentationLibraryMetrics;
  }
  const std::string& GetSchemaUrl() const { return SchemaUrl; }
};

// The metrics of one instrumentation library.
struct InstrumentationLibraryMetrics {
  PROTORT_RECORD(InstrumentationLibraryMetrics);

  common::v1::InstrumentationLibrary InstrumentationLibrary;  // embedded
  std::vector<std::unique_ptr<Metric>> Metrics;
  std::string SchemaUrl;

  const common::v1::InstrumentationLibrary& GetInstrumentationLibrary() const {
    return InstrumentationLibrary;
  }
  const std::vector<std::unique_ptr<Metric>>& GetMetrics() const { return Metrics; }
  const std::string& GetSchemaUrl() const { return SchemaUrl; }
};

// The members of the one-of `data` of Metric; each refers to its data record,
// which may be missing.
struct Metric_Gauge {
  // The wrapper keeps two states apart: a Metric whose one-of is unset, and one that holds this
  // member with a null pointer inside. It also gives the variant a distinct type for this member.
  std::unique_ptr<v1::Gauge> Gauge;
};
struct Metric_Sum {
  std::unique_ptr<v1::Sum> Sum;
};
struct Metric_Histogram {
  std::unique_ptr<v1::Histogram> Histogram;
};
struct Metric_ExponentialHistogram {
  std::unique_ptr<v1::ExponentialHistogram> ExponentialHistogram;
};
struct Metric_Summary {
  std::unique_ptr<v1::Summary> Summary;
};

using isMetric_Data = std::variant<std::monostate, Metric_Gauge, Metric_Sum, Metric_Histogram,
                                   Metric_ExponentialHistogram, Metric_Summary>;

// One metric: its texts and one kind of data at a time. Assigning another member to Data destroys
// the record that the former member owned.
struct Metric {
  PROTORT_RECORD(Metric);

  std::string Name;
  std::string Description;
  std::string Unit;
  // index() is 0 when unset, 1 for gauge, 2 for sum, 3 for histogram, 4 for exponential histogram
  // and 5 for summary. These are positions in the variant, not field numbers: sum has index 2 but
  // number 7.
  isMetric_Data Data;

  const std::string& GetName() const { return Name; }
  const std::string& GetDescription() const { return Description; }
  const std::string& GetUnit() const { return Unit; }
  const isMetric_Data& GetData() const { return Data; }
  // The data record when the one-of holds that member; else null.
  const v1::Gauge* GetGauge() const { return protort::OneofRecord(Data, &Metric_Gauge::Gauge); }
  // The record stays owned by Data, so assigning to Data leaves an earlier result dangling.
  const v1::Sum* GetSum() const { return protort::OneofRecord(Data, &Metric_Sum::Sum); }
  const v1::Histogram* GetHistogram() const {
    return protort::OneofRecord(Data, &Metric_Histogram::Histogram);
  }
  const v1::ExponentialHistogram* GetExponentialHistogram() const {
    return protort::OneofRecord(Data, &Metric_ExponentialHistogram::ExponentialHistogram);
  }
  const v1::Summary* GetSummary() const {
    return protort::OneofRecord(Data, &Metric_Summary::Summary);
  }

  // Answers for the record type as a whole: nothing of this instance is passed on, so the result
  // does not depend on which member is set.
  std::vector<const protort::FieldInfo*> XXX_OneofWrappers() const {
    return protort::OneofWrappers<Metric>();
  }
};

// Unlike a Sum, a gauge has no temporality and no monotonic mark, though both use NumberDataPoint.
struct Gauge {
  PROTORT_RECORD(Gauge);

  std::vector<std::unique_ptr<NumberDataPoint>> DataPoints;

  const std::vector<std::unique_ptr<NumberDataPoint>>& GetDataPoints() const { return DataPoints; }
};

struct Sum {
  PROTORT_RECORD(Sum);

  std::vector<std::unique_ptr<NumberDataPoint>> DataPoints;
  // The v1:: prefix reaches the type behind the field of the same name. The initializer matters,
  // because an enumeration member without one could start with an indeterminate value.
  v1::AggregationTemporality AggregationTemporality =
      AggregationTemporality_AGGREGATION_TEMPORALITY_UNSPECIFIED;
  bool IsMonotonic = false;

  const std::vector<std::unique_ptr<NumberDataPoint>>& GetDataPoints() const { return DataPoints; }
  v1::AggregationTemporality GetAggregationTemporality() const { return AggregationTemporality; }
  bool GetIsMonotonic() const { return IsMonotonic; }
};

struct Histogram {
  PROTORT_RECORD(Histogram);

  std::vector<std::unique_ptr<HistogramDataPoint>> DataPoints;
  v1::AggregationTemporality AggregationTemporality =
      AggregationTemporality_AGGREGATION_TEMPORALITY_UNSPECIFIED;

  const std::vector<std::unique_ptr<HistogramDataPoint>>& GetDataPoints() const {
    return DataPoints;
  }
  v1::AggregationTemporality GetAggregationTemporality() const { return AggregationTemporality; }
};

// Same shape as Histogram, but its points describe their buckets with a scale and offsets in place
// of a list of bounds.
struct ExponentialHistogram {
  PROTORT_RECORD(ExponentialHistogram);

  std::vector<std::unique_ptr<ExponentialHistogramDataPoint>> DataPoints;
  v1::AggregationTemporality AggregationTemporality =
      AggregationTemporality_AGGREGATION_TEMPORALITY_UNSPECIFIED;

  const std::vector<std::unique_ptr<ExponentialHistogramDataPoint>>& GetDataPoints() const {
    return DataPoints;
  }
  v1::AggregationTemporality GetAggregationTemporality() const { return AggregationTemporality; }
};

struct Summary {
  PROTORT_RECORD(Summary);

  std::vector<std::unique_ptr<SummaryDataPoint>> DataPoints;

  const std::vector<std::unique_ptr<SummaryDataPoint>>& GetDataPoints() const { return DataPoints; }
};

// The members of the one-of `value` of Exemplar.
struct Exemplar_AsDouble {
  // Wrapped so that a measured 0 differs from no value: GetAsDouble returns 0 for both, while
  // GetValue().index() is 1 for the first and 0 for the second.
  double AsDouble = 0;
};
struct Exemplar_AsInt {
  int64_t AsInt = 0;
};

using isExemplar_Value = std::variant<std::monostate, Exemplar_AsDouble, Exemplar_AsInt>;

// A measurement recorded with the trace context it was recorded in.
struct Exemplar {
  PROTORT_RECORD(Exemplar);

  std::vector<common::v1::KeyValue> FilteredAttributes;
  uint64_t TimeUnixNano = 0;
  isExemplar_Value Value;
  data::SpanID SpanId;    // no getter
  data::TraceID TraceId;  // no getter

  const std::vector<common::v1::KeyValue>& GetFilteredAttributes() const {
    return FilteredAttributes;
  }
  uint64_t GetTimeUnixNano() const { return TimeUnixNano; }
  const isExemplar_Value& GetValue() const { return Value; }
  // The member's number when that member is set, else 0; neither converts.
  double GetAsDouble() const { return protort::OneofValue(Value, &Exemplar_AsDouble::AsDouble); }
  // With AsInt 7 this gives 7 and GetAsDouble gives 0, not 7.0, so look at Value first to learn
  // which getter applies.
  int64_t GetAsInt() const { return protort::OneofValue(Value, &Exemplar_AsInt::AsInt); }

  std::vector<const protort::FieldInfo*> XXX_OneofWrappers() const {
    return protort::OneofWrappers<Exemplar>();
  }
};

// The members of the one-of `value` of NumberDataPoint.
struct NumberDataPoint_AsDouble {
  // Alike in shape to Exemplar's wrapper but a separate type, with its own field number: as_double
  // is 4 here and 3 there.
  double AsDouble = 0;
};
struct NumberDataPoint_AsInt {
  int64_t AsInt = 0;
};

using isNumberDataPoint_Value =
    std::variant<std::monostate, NumberDataPoint_AsDouble, NumberDataPoint_AsInt>;

// Shared by Gauge and Sum. The point itself does not say which of them it belongs to, so a reader
// needs the parent to interpret the value.
struct NumberDataPoint {
  PROTORT_RECORD(NumberDataPoint);

  std::vector<common::v1::KeyValue> Attributes;
  // Times are unsigned. If the start is later than TimeUnixNano, for instance because the latter
  // is still 0, their difference wraps around to a huge number.
  uint64_t StartTimeUnixNano = 0;
  uint64_t TimeUnixNano = 0;
  isNumberDataPoint_Value Value;
  std::vector<Exemplar> Exemplars;
  uint32_t Flags = 0;

  const std::vector<common::v1::KeyValue>& GetAttributes() const { return Attributes; }
  uint64_t GetStartTimeUnixNano() const { return StartTimeUnixNano; }
  uint64_t GetTimeUnixNano() const { return TimeUnixNano; }
  const isNumberDataPoint_Value& GetValue() const { return Value; }
  const std::vector<Exemplar>& GetExemplars() const { return Exemplars; }
  uint32_t GetFlags() const { return Flags; }
  // The member's number when that member is set, else 0; neither converts.
  double GetAsDouble() const {
    return protort::OneofValue(Value, &NumberDataPoint_AsDouble::AsDouble);
  }
  int64_t GetAsInt() const { return protort::OneofValue(Value, &NumberDataPoint_AsInt::AsInt); }

  std::vector<const protort::FieldInfo*> XXX_OneofWrappers() const {
    return protort::OneofWrappers<NumberDataPoint>();
  }
};

// Nothing in the record ties Count and Sum to the buckets: code that changes BucketCounts has to
// update Count itself.
struct HistogramDataPoint {
  PROTORT_RECORD(HistogramDataPoint);

  std::vector<common::v1::KeyValue> Attributes;
  uint64_t StartTimeUnixNano = 0;
  uint64_t TimeUnixNano = 0;
  uint64_t Count = 0;
  double Sum = 0;
  // The two number lists are independent members as well; resizing one leaves the other as it was.
  protort::Slice<uint64_t> BucketCounts;
  protort::Slice<double> ExplicitBounds;
  std::vector<Exemplar> Exemplars;
  uint32_t Flags = 0;

  const std::vector<common::v1::KeyValue>& GetAttributes() const { return Attributes; }
  uint64_t GetStartTimeUnixNano() const { return StartTimeUnixNano; }
  uint64_t GetTimeUnixNano() const { return TimeUnixNano; }
  uint64_t GetCount() const { return Count; }
  double GetSum() const { return Sum; }
  const protort::Slice<uint64_t>& GetBucketCounts() const { return BucketCounts; }
  const protort::Slice<double>& GetExplicitBounds() const { return ExplicitBounds; }
  const std::vector<Exemplar>& GetExemplars() const { return Exemplars; }
  uint32_t GetFlags() const { return Flags; }
};

// The record `Buckets` nested in ExponentialHistogramDataPoint: a range of
// buckets from Offset on.
struct ExponentialHistogramDataPoint_Buckets {
  PROTORT_RECORD(ExponentialHistogramDataPoint_Buckets);

  // May be negative. Entry i of BucketCounts belongs to bucket Offset + i, so Offset -2 with three
  // counts covers buckets -2, -1 and 0.
  int32_t Offset = 0;
  protort::Slice<uint64_t> BucketCounts;

  int32_t GetOffset() const { return Offset; }
  const protort::Slice<uint64_t>& GetBucketCounts() const { return BucketCounts; }
};

struct ExponentialHistogramDataPoint {
  PROTORT_RECORD(ExponentialHistogramDataPoint);

  std::vector<common::v1::KeyValue> Attributes;
  uint64_t StartTimeUnixNano = 0;
  uint64_t TimeUnixNano = 0;
  uint64_t Count = 0;
  double Sum = 0;
  // One scale serves both Positive and Negative, while each of those has its own Offset.
  int32_t Scale = 0;
  uint64_t ZeroCount = 0;
  // Held by value, so an untouched range is an empty list at offset 0 and not a null.
  ExponentialHistogramDataPoint_Buckets Positive;  // embedded
  ExponentialHistogramDataPoint_Buckets Negative;  // embedded
  uint32_t Flags = 0;
  std::vector<Exemplar> Exemplars;

  const std::vector<common::v1::KeyValue>& GetAttributes() const { return Attributes; }
  uint64_t GetStartTimeUnixNano() const { return StartTimeUnixNano; }
  uint64_t GetTimeUnixNano() const { return TimeUnixNano; }
  uint64_t GetCount() const { return Count; }
  double GetSum() const { return Sum; }
  int32_t GetScale() const { return Scale; }
  uint64_t GetZeroCount() const { return ZeroCount; }
  const ExponentialHistogramDataPoint_Buckets& GetPositive() const { return Positive; }
  const ExponentialHistogramDataPoint_Buckets& GetNegative() const { return Negative; }
  uint32_t GetFlags() const { return Flags; }
  const std::vector<Exemplar>& GetExemplars() const { return Exemplars; }
};

// The record `ValueAtQuantile` nested in SummaryDataPoint.
struct SummaryDataPoint_ValueAtQuantile {
  PROTORT_RECORD(SummaryDataPoint_ValueAtQuantile);

  double Quantile = 0;
  // A plain number, unlike the one-of of the same name in NumberDataPoint, so 0 cannot be told
  // from a value that was not given.
  double Value = 0;

  double GetQuantile() const { return Quantile; }
  double GetValue() const { return Value; }
};

struct SummaryDataPoint {
  PROTORT_RECORD(SummaryDataPoint);

  std::vector<common::v1::KeyValue> Attributes;
  uint64_t StartTimeUnixNano = 0;
  uint64_t TimeUnixNano = 0;
  uint64_t Count = 0;
  double Sum = 0;
  // Owned through pointers, unlike the attributes, so a record keeps its address when the list
  // grows.
  std::vector<std::unique_ptr<SummaryDataPoint_ValueAtQuantile>> QuantileValues;
  uint32_t Flags = 0;

  const std::vector<common::v1::KeyValue>& GetAttributes() const { return Attributes; }
  uint64_t GetStartTimeUnixNano() const { return StartTimeUnixNano; }
  uint64_t GetTimeUnixNano() const { return TimeUnixNano; }
  uint64_t GetCount() const { return Count; }
  double GetSum() const { return Sum; }
  const std::vector<std::unique_ptr<SummaryDataPoint_ValueAtQuantile>>& GetQuantileValues() const {
    return QuantileValues;
  }
  uint32_t GetFlags() const { return Flags; }
};

// Describes the fields as a tuple: the member, its number on the wire, its schema name and its
// camel-case name. The maker, here PointerList, states how the member is stored and encoded.
// PROTORT_RECORD declares this function inside the struct; the definitions stand down here, after
// the records, where the types they name are complete. The functions below follow the same
// pattern.
constexpr auto MetricsData::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      PointerList(&MetricsData::ResourceMetrics, 1, "resource_metrics", "resourceMetrics"),
  };
}

constexpr auto ResourceMetrics::ProtoFields() {
  using namespace protort::fields;
  // Embedded goes with a member held by value and PointerList with a list of unique_ptr, so a
  // change to the member's type needs a matching maker here.
  return std::tuple{
      Embedded(&ResourceMetrics::Resource, 1, "resource", "resource"),
      PointerList(&ResourceMetrics::InstrumentationLibraryMetrics, 2,
                  "instrumentation_library_metrics", "instrumentationLibraryMetrics"),
      Scalar<kString>(&ResourceMetrics::SchemaUrl, 3, "schema_url", "schemaUrl"),
  };
}

constexpr auto InstrumentationLibraryMetrics::ProtoFields() {
  using namespace protort::fields;
  // The numbers identify the fields in encoded data. Renumbering one would make data written
  // earlier unreadable for that field, whereas moving a line within the tuple leaves its number
  // alone.
  return std::tuple{
      Embedded(&InstrumentationLibraryMetrics::InstrumentationLibrary, 1, "instrumentation_library",
               "instrumentationLibrary"),
      PointerList(&InstrumentationLibraryMetrics::Metrics, 2, "metrics", "metrics"),
      Scalar<kString>(&InstrumentationLibraryMetrics::SchemaUrl, 3, "schema_url", "schemaUrl"),
  };
}

constexpr auto Metric::ProtoFields() {
  using namespace protort::fields;
  // The data members form one entry of the tuple, in the order of the variant's alternatives.
  // Numbers 4, 6 and 8 are absent because the record reserves them. A gauge has the tag 5 * 8 + 2
  // = 42, hex 2a, and a summary 11 * 8 + 2 = 90, hex 5a.
  return std::tuple{
      Scalar<kString>(&Metric::Name, 1, "name", "name"),
      Scalar<kString>(&Metric::Description, 2, "description", "description"),
      Scalar<kString>(&Metric::Unit, 3, "unit", "unit"),
      Oneof(&Metric::Data, "data", 0, RecordMember(&Metric_Gauge::Gauge, 5, "gauge", "gauge"),
            RecordMember(&Metric_Sum::Sum, 7, "sum", "sum"),
            RecordMember(&Metric_Histogram::Histogram, 9, "histogram", "histogram"),
            RecordMember(&Metric_ExponentialHistogram::ExponentialHistogram, 10,
                         "exponential_histogram", "exponentialHistogram"),
            RecordMember(&Metric_Summary::Summary, 11, "summary", "summary")),
  };
}

constexpr auto Gauge::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{PointerList(&Gauge::DataPoints, 1, "data_points", "dataPoints")};
}

constexpr auto Sum::ProtoFields() {
  using namespace protort::fields;
  // The last two fields are varints. A cumulative, monotonic sum has 10 02 for the temporality
  // (tag 2 * 8, value 2) and 18 01 for the flag (tag 3 * 8, value 1).
  return std::tuple{
      PointerList(&Sum::DataPoints, 1, "data_points", "dataPoints"),
      Enum(&Sum::AggregationTemporality, 2, "aggregation_temporality", "aggregationTemporality"),
      Scalar<kBool>(&Sum::IsMonotonic, 3, "is_monotonic", "isMonotonic"),
  };
}

constexpr auto Histogram::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      PointerList(&Histogram::DataPoints, 1, "data_points", "dataPoints"),
      Enum(&Histogram::AggregationTemporality, 2, "aggregation_temporality",
           "aggregationTemporality"),
  };
}

constexpr auto ExponentialHistogram::ProtoFields() {
  using namespace protort::fields;
  // Same numbers and names as in Histogram; what differs is the element type, taken from
  // DataPoints.
  return std::tuple{
      PointerList(&ExponentialHistogram::DataPoints, 1, "data_points", "dataPoints"),
      Enum(&ExponentialHistogram::AggregationTemporality, 2, "aggregation_temporality",
           "aggregationTemporality"),
  };
}

constexpr auto Summary::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{PointerList(&Summary::DataPoints, 1, "data_points", "dataPoints")};
}

constexpr auto NumberDataPoint::ProtoFields() {
  using namespace protort::fields;
  // Attributes come first though their number is 7, since the list follows the schema. The
  // one-of's numbers 4 and 6 enclose the exemplars' 5, so its members are not neighbours by
  // number. as_int is sfixed64 and takes eight bytes whatever its size or sign: -1 is the tag 31
  // and eight bytes ff.
  return std::tuple{
      ValueList(&NumberDataPoint::Attributes, 7, "attributes", "attributes"),
      Scalar<kFixed64>(&NumberDataPoint::StartTimeUnixNano, 2, "start_time_unix_nano",
                       "startTimeUnixNano"),
      Scalar<kFixed64>(&NumberDataPoint::TimeUnixNano, 3, "time_unix_nano", "timeUnixNano"),
      Oneof(&NumberDataPoint::Value, "value", 0,
            Member<kDouble>(&NumberDataPoint_AsDouble::AsDouble, 4, "as_double", "asDouble"),
            Member<kSfixed64>(&NumberDataPoint_AsInt::AsInt, 6, "as_int", "asInt")),
      ValueList(&NumberDataPoint::Exemplars, 5, "exemplars", "exemplars"),
      Scalar<kUint32>(&NumberDataPoint::Flags, 8, "flags", "flags"),
  };
}

constexpr auto HistogramDataPoint::ProtoFields() {
  using namespace protort::fields;
  // The two number lists are packed: one tag, the length in bytes, then the elements. Two bucket
  // counts give 32 10 and then sixteen bytes, as a fixed64 takes eight.
  return std::tuple{
      ValueList(&HistogramDataPoint::Attributes, 9, "attributes", "attributes"),
      Scalar<kFixed64>(&HistogramDataPoint::StartTimeUnixNano, 2, "start_time_unix_nano",
                       "startTimeUnixNano"),
      Scalar<kFixed64>(&HistogramDataPoint::TimeUnixNano, 3, "time_unix_nano", "timeUnixNano"),
      Scalar<kFixed64>(&HistogramDataPoint::Count, 4, "count", "count"),
      Scalar<kDouble>(&HistogramDataPoint::Sum, 5, "sum", "sum"),
      Packed<kFixed64>(&HistogramDataPoint::BucketCounts, 6, "bucket_counts", "bucketCounts"),
      Packed<kDouble>(&HistogramDataPoint::ExplicitBounds, 7, "explicit_bounds", "explicitBounds"),
      ValueList(&HistogramDataPoint::Exemplars, 8, "exemplars", "exemplars"),
      Scalar<kUint32>(&HistogramDataPoint::Flags, 10, "flags", "flags"),
  };
}

constexpr auto ExponentialHistogramDataPoint_Buckets::ProtoFields() {
  using namespace protort::fields;
  // Offset is zigzag coded to keep small negative numbers short: -2 becomes 3, so the field is 08
  // 03, where a plain int32 would need ten bytes for the value. The counts are varints, not the
  // fixed64 of HistogramDataPoint: 1 and 300 give 12 03 01 ac 02.
  return std::tuple{
      Scalar<kSint32>(&ExponentialHistogramDataPoint_Buckets::Offset, 1, "offset", "offset"),
      Packed<kUint64>(&ExponentialHistogramDataPoint_Buckets::BucketCounts, 2, "bucket_counts",
                      "bucketCounts"),
  };
}

constexpr auto ExponentialHistogramDataPoint::ProtoFields() {
  using namespace protort::fields;
  using P = ExponentialHistogramDataPoint;
  // Here the tuple's order and the numbers agree, from 1 to 11. Scale is zigzag coded like the
  // bucket offset, so -1 is written 30 01. Positive and Negative have the same type and are told
  // apart on the wire by their tags, 42 and 4a.
  return std::tuple{
      ValueList(&P::Attributes, 1, "attributes", "attributes"),
      Scalar<kFixed64>(&P::StartTimeUnixNano, 2, "start_time_unix_nano", "startTimeUnixNano"),
      Scalar<kFixed64>(&P::TimeUnixNano, 3, "time_unix_nano", "timeUnixNano"),
      Scalar<kFixed64>(&P::Count, 4, "count", "count"),
      Scalar<kDouble>(&P::Sum, 5, "sum", "sum"),
      Scalar<kSint32>(&P::Scale, 6, "scale", "scale"),
      Scalar<kFixed64>(&P::ZeroCount, 7, "zero_count", "zeroCount"),
      Embedded(&P::Positive, 8, "positive", "positive"),
      Embedded(&P::Negative, 9, "negative", "negative"),
      Scalar<kUint32>(&P::Flags, 10, "flags", "flags"),
      ValueList(&P::Exemplars, 11, "exemplars", "exemplars"),
  };
}

constexpr auto SummaryDataPoint_ValueAtQuantile::ProtoFields() {
  using namespace protort::fields;
  // Both values are eight-byte doubles, so the tags, 09 and 11, are what tells the quantile from
  // its value.
  return std::tuple{
      Scalar<kDouble>(&SummaryDataPoint_ValueAtQuantile::Quantile, 1, "quantile", "quantile"),
      Scalar<kDouble>(&SummaryDataPoint_ValueAtQuantile::Value, 2, "value", "value"),
  };
}

constexpr auto SummaryDataPoint::ProtoFields() {
  using namespace protort::fields;
  // The quantiles use PointerList because the member holds unique_ptr elements, while the
  // attributes, stored by value, use ValueList; on the wire both are length-delimited records.
  // Number 1 stays unused, as the .cc file reserves it.
  return std::tuple{
      ValueList(&SummaryDataPoint::Attributes, 7, "attributes", "attributes"),
      Scalar<kFixed64>(&SummaryDataPoint::StartTimeUnixNano, 2, "start_time_unix_nano",
                       "startTimeUnixNano"),
      Scalar<kFixed64>(&SummaryDataPoint::TimeUnixNano, 3, "time_unix_nano", "timeUnixNano"),
      Scalar<kFixed64>(&SummaryDataPoint::Count, 4, "count", "count"),
      Scalar<kDouble>(&SummaryDataPoint::Sum, 5, "sum", "sum"),
      PointerList(&SummaryDataPoint::QuantileValues, 6, "quantile_values", "quantileValues"),
      Scalar<kUint32>(&SummaryDataPoint::Flags, 8, "flags", "flags"),
  };
}

constexpr auto Exemplar::ProtoFields() {
  using namespace protort::fields;
  // The members of value have numbers 3 and 6 here, not the 4 and 6 of NumberDataPoint. The span
  // id comes before the trace id, 4 before 5, whereas a LogRecord numbers the trace id first, 9
  // before 10, so code for one cannot be copied to the other unchanged.
  return std::tuple{
      ValueList(&Exemplar::FilteredAttributes, 7, "filtered_attributes", "filteredAttributes"),
      Scalar<kFixed64>(&Exemplar::TimeUnixNano, 2, "time_unix_nano", "timeUnixNano"),
      Oneof(&Exemplar::Value, "value", 0,
            Member<kDouble>(&Exemplar_AsDouble::AsDouble, 3, "as_double", "asDouble"),
            Member<kSfixed64>(&Exemplar_AsInt::AsInt, 6, "as_int", "asInt")),
      Identifier(&Exemplar::SpanId, 4, "span_id", "spanId"),
      Identifier(&Exemplar::TraceId, 5, "trace_id", "traceId"),
  };
}

// The binary reader's error values and byte-level codec operations of this
// package, named for it.
PROTORT_PACKAGE_CODEC_DECLARATIONS(Metrics);
// The varint length of the 64-bit zigzag code of x taken as signed.
inline size_t sozMetrics(uint64_t x) { return protort::wire::SizeZigzag(x); }

// The schema file, and its registration (idempotent; registers its imports first).
const protort::FileInfo& File();
void RegisterSchema(protort::Registry& registry);

}  // namespace ambrel::proto::metrics::v1

#endif  // AMBREL_MODEL_INTERNAL_DATA_PROTOGEN_METRICS_V1_METRICS_PB_H_
