// Metric: the handle over one metric (name, description, unit and the data
// of one kind), the handles of the five data kinds, MetricSlice, and the
// data-kind and temporality enumerations.
//
// A metric's data is either absent (DataType None) or one data record of a
// kind, owned through the metric's one-of member. The data handles (Gauge,
// Sum, ...) view that record, so they follow it when the metric is moved.
#ifndef AMBREL_MODEL_PDATA_METRIC_H_
#define AMBREL_MODEL_PDATA_METRIC_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/pdata/distribution_points.h"
#include "model/pdata/internal/handle.h"
#include "model/pdata/internal/lists.h"
#include "model/pdata/number_data_point.h"

namespace ambrel::pdata {

enum MetricDataType : int32_t {
  MetricDataTypeNone = 0,
  MetricDataTypeGauge = 1,
  MetricDataTypeSum = 2,
  MetricDataTypeHistogram = 3,
  MetricDataTypeExponentialHistogram = 4,
  MetricDataTypeSummary = 5,
};

// "None", "Gauge", "Sum", "Histogram", "ExponentialHistogram", "Summary"; ""
// for any other value.
std::string String(MetricDataType t);
std::ostream& operator<<(std::ostream& os, MetricDataType t);

// The numbers of the schema's AggregationTemporality, stored unchanged.
enum MetricAggregationTemporality : int32_t {
  MetricAggregationTemporalityUnspecified = 0,
  MetricAggregationTemporalityDelta = 1,
  MetricAggregationTemporalityCumulative = 2,
};

// The schema's name ("AGGREGATION_TEMPORALITY_CUMULATIVE"), else the value in
// signed decimal.
std::string String(MetricAggregationTemporality t);
std::ostream& operator<<(std::ostream& os, MetricAggregationTemporality t);

namespace internal {

template <class Rec>
concept HasTemporality = requires(Rec r) {
  r.AggregationTemporality;
};
template <class Rec>
concept HasMonotonic = requires(Rec r) {
  r.IsMonotonic;
};

// The handle over a data record Rec whose point list has the list handle
// Points. Copies go temporality, monotonic flag, points (each where the kind
// has it).
template <class Rec, class Points>
class MetricData : public HandleBase<MetricData<Rec, Points>, Rec> {
 public:
  using HandleBase<MetricData, Rec>::HandleBase;

  Points DataPoints() const { return Points(&this->Ref().DataPoints); }

  MetricAggregationTemporality AggregationTemporality() const requires HasTemporality<Rec> {
    return static_cast<MetricAggregationTemporality>(this->Ref().AggregationTemporality);
  }
  void SetAggregationTemporality(MetricAggregationTemporality v) const requires
      HasTemporality<Rec> {
    this->Ref().AggregationTemporality = static_cast<proto::metrics::v1::AggregationTemporality>(v);
  }

  bool IsMonotonic() const requires HasMonotonic<Rec> { return this->Ref().IsMonotonic; }
  void SetIsMonotonic(bool v) const requires HasMonotonic<Rec> { this->Ref().IsMonotonic = v; }

  void MoveTo(MetricData dest) const { MoveRecord(this->Ref(), dest.Ref()); }

  void CopyTo(MetricData dest) const {
    if constexpr (HasTemporality<Rec>) dest.SetAggregationTemporality(AggregationTemporality());
    if constexpr (HasMonotonic<Rec>) dest.SetIsMonotonic(IsMonotonic());
    DataPoints().CopyTo(dest.DataPoints());
  }
};

}  // namespace internal

using Gauge = internal::MetricData<proto::metrics::v1::Gauge, NumberDataPointSlice>;
using Sum = internal::MetricData<proto::metrics::v1::Sum, NumberDataPointSlice>;
using Histogram = internal::MetricData<proto::metrics::v1::Histogram, HistogramDataPointSlice>;
using ExponentialHistogram = internal::MetricData<proto::metrics::v1::ExponentialHistogram,
                                                  ExponentialHistogramDataPointSlice>;
using Summary = internal::MetricData<proto::metrics::v1::Summary, SummaryDataPointSlice>;

class Metric : public internal::HandleBase<Metric, proto::metrics::v1::Metric>,
               public internal::Owned {
 public:
  using HandleBase::HandleBase;

  const std::string& Name() const { return Ref().Name; }
  void SetName(std::string_view v) const { Ref().Name.assign(v); }
  const std::string& Description() const { return Ref().Description; }
  void SetDescription(std::string_view v) const { Ref().Description.assign(v); }
  const std::string& Unit() const { return Ref().Unit; }
  void SetUnit(std::string_view v) const { Ref().Unit.assign(v); }

  MetricDataType DataType() const;

  // For the five kinds: new empty data of that kind (no points, a list
  // without storage, temporality Unspecified, not monotonic) replaces the
  // data, whatever it was, the same kind included; handles onto the former
  // data must not be used. Any other value (None included) changes nothing.
  void SetDataType(MetricDataType ty) const;

  // The data of that kind; precondition: DataType() is that kind.
  pdata::Gauge Gauge() const;
  pdata::Sum Sum() const;
  pdata::Histogram Histogram() const;
  pdata::ExponentialHistogram ExponentialHistogram() const;
  pdata::Summary Summary() const;

  // dest takes texts and data (the same data record); this metric is left
  // with empty texts and no data.
  void MoveTo(Metric dest) const { internal::MoveRecord(Ref(), dest.Ref()); }

  // Name, description and unit; then, when this metric has data, dest gets
  // new data of this kind holding a copy (never its own former record);
  // without data here dest keeps the data it has.
  void CopyTo(Metric dest) const;
};

using MetricSlice = internal::PtrSlice<proto::metrics::v1::Metric, Metric>;

// A detached empty metric (DataType None), owned by the handle and its copies.
Metric NewMetric();

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_METRIC_H_
