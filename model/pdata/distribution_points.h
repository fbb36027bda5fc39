// The data points of the distribution kinds: HistogramDataPoint,
// ExponentialHistogramDataPoint with its two bucket ranges (Buckets), and
// SummaryDataPoint with its quantile entries (ValueAtQuantile), with their
// pointer lists.
//
// The number lists (bucket counts, explicit bounds) are shared Slices: the
// setter keeps the very list it is given, the getter returns the holder's
// list (an element written through one holder is seen through all), CopyTo
// makes the destination hold the source's list, and MoveTo hands the list
// over, leaving the source with none. Nothing checks counts against buckets,
// the order of bounds or list lengths.
#ifndef AMBREL_MODEL_PDATA_DISTRIBUTION_POINTS_H_
#define AMBREL_MODEL_PDATA_DISTRIBUTION_POINTS_H_

#include <cstdint>

#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/pdata/exemplar.h"
#include "model/pdata/internal/handle.h"
#include "model/pdata/internal/lists.h"
#include "model/pdata/points.h"
#include "platform/protort/slice.h"

namespace ambrel::pdata {

class HistogramDataPoint
    : public internal::DistributionPointBase<HistogramDataPoint,
                                             proto::metrics::v1::HistogramDataPoint> {
 public:
  using DistributionPointBase::DistributionPointBase;

  protort::Slice<uint64_t> BucketCounts() const { return Ref().BucketCounts; }
  void SetBucketCounts(protort::Slice<uint64_t> v) const { Ref().BucketCounts = std::move(v); }
  protort::Slice<double> ExplicitBounds() const { return Ref().ExplicitBounds; }
  void SetExplicitBounds(protort::Slice<double> v) const { Ref().ExplicitBounds = std::move(v); }
  ExemplarSlice Exemplars() const { return ExemplarSlice(&Ref().Exemplars); }

  // Attributes, start time, time, count, sum, bucket counts and bounds (the
  // lists themselves), exemplars, flags.
  void CopyTo(HistogramDataPoint dest) const;
};

// One bucket range of an exponential point, held inside the point.
class Buckets
    : public internal::HandleBase<Buckets,
                                  proto::metrics::v1::ExponentialHistogramDataPoint_Buckets> {
 public:
  using HandleBase::HandleBase;

  int32_t Offset() const { return Ref().Offset; }
  void SetOffset(int32_t v) const { Ref().Offset = v; }
  protort::Slice<uint64_t> BucketCounts() const { return Ref().BucketCounts; }
  void SetBucketCounts(protort::Slice<uint64_t> v) const { Ref().BucketCounts = std::move(v); }

  // The source range stays in its point with offset 0 and no counts.
  void MoveTo(Buckets dest) const { internal::MoveRecord(Ref(), dest.Ref()); }
  // Offset, then the counts (the list itself).
  void CopyTo(Buckets dest) const;
};

class ExponentialHistogramDataPoint
    : public internal::DistributionPointBase<ExponentialHistogramDataPoint,
                                             proto::metrics::v1::ExponentialHistogramDataPoint> {
 public:
  using DistributionPointBase::DistributionPointBase;

  int32_t Scale() const { return Ref().Scale; }
  void SetScale(int32_t v) const { Ref().Scale = v; }
  uint64_t ZeroCount() const { return Ref().ZeroCount; }
  void SetZeroCount(uint64_t v) const { Ref().ZeroCount = v; }
  // The ranges inside this point; changes through them change the point.
  Buckets Positive() const { return Buckets(&Ref().Positive); }
  Buckets Negative() const { return Buckets(&Ref().Negative); }
  ExemplarSlice Exemplars() const { return ExemplarSlice(&Ref().Exemplars); }

  // Attributes, start time, time, count, sum, scale, zero count, positive
  // into positive, negative into negative, exemplars, flags.
  void CopyTo(ExponentialHistogramDataPoint dest) const;
};

class ValueAtQuantile
    : public internal::HandleBase<ValueAtQuantile,
                                  proto::metrics::v1::SummaryDataPoint_ValueAtQuantile> {
 public:
  using HandleBase::HandleBase;

  double Quantile() const { return Ref().Quantile; }
  void SetQuantile(double v) const { Ref().Quantile = v; }
  double Value() const { return Ref().Value; }
  void SetValue(double v) const { Ref().Value = v; }

  void MoveTo(ValueAtQuantile dest) const { internal::MoveRecord(Ref(), dest.Ref()); }
  // Quantile, then value.
  void CopyTo(ValueAtQuantile dest) const;
};

using ValueAtQuantileSlice =
    internal::PtrSlice<proto::metrics::v1::SummaryDataPoint_ValueAtQuantile, ValueAtQuantile>;

class SummaryDataPoint
    : public internal::DistributionPointBase<SummaryDataPoint,
                                             proto::metrics::v1::SummaryDataPoint> {
 public:
  using DistributionPointBase::DistributionPointBase;

  ValueAtQuantileSlice QuantileValues() const {
    return ValueAtQuantileSlice(&Ref().QuantileValues);
  }

  // Attributes, start time, time, count, sum, quantile values, flags.
  void CopyTo(SummaryDataPoint dest) const;
};

using HistogramDataPointSlice =
    internal::PtrSlice<proto::metrics::v1::HistogramDataPoint, HistogramDataPoint>;
using ExponentialHistogramDataPointSlice =
    internal::PtrSlice<proto::metrics::v1::ExponentialHistogramDataPoint,
                       ExponentialHistogramDataPoint>;
using SummaryDataPointSlice =
    internal::PtrSlice<proto::metrics::v1::SummaryDataPoint, SummaryDataPoint>;

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_DISTRIBUTION_POINTS_H_
