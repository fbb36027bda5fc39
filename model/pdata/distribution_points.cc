/*
 * Copies points and their parts field by field through the handles. Each point copy first returns
 * if both handles view one record, then leaves the shared leading fields to CopyHeadTo and adds
 * the fields of its own kind.
 */
#include "model/pdata/distribution_points.h"

namespace ambrel::pdata {

void HistogramDataPoint::CopyTo(HistogramDataPoint dest) const {
  if (&Ref() == &dest.Ref()) return;
  CopyHeadTo(dest);
  dest.SetBucketCounts(BucketCounts());
  dest.SetExplicitBounds(ExplicitBounds());
  Exemplars().CopyTo(dest.Exemplars());
  dest.SetFlags(Flags());
}

// No same-record check is needed: onto itself, each setter stores back what the getter returned.
void Buckets::CopyTo(Buckets dest) const {
  dest.SetOffset(Offset());
  dest.SetBucketCounts(BucketCounts());
}

void ExponentialHistogramDataPoint::CopyTo(ExponentialHistogramDataPoint dest) const {
  if (&Ref() == &dest.Ref()) return;
  CopyHeadTo(dest);
  dest.SetScale(Scale());
  dest.SetZeroCount(ZeroCount());
  Positive().CopyTo(dest.Positive());
  Negative().CopyTo(dest.Negative());
  Exemplars().CopyTo(dest.Exemplars());
  dest.SetFlags(Flags());
}

void ValueAtQuantile::CopyTo(ValueAtQuantile dest) const {
  dest.SetQuantile(Quantile());
  dest.SetValue(Value());
}

void SummaryDataPoint::CopyTo(SummaryDataPoint dest) const {
  if (&Ref() == &dest.Ref()) return;
  CopyHeadTo(dest);
  QuantileValues().CopyTo(dest.QuantileValues());
  dest.SetFlags(Flags());
}

}  // namespace ambrel::pdata
