// NumberDataPoint: the handle over one data point of a gauge or sum, and
// NumberDataPointSlice, their pointer list.
//
// The value is a one-of: none, an integer or a float. A setter installs its
// kind (zero counts as a value); nothing but MoveTo makes the value absent
// again, and the getters never convert between the kinds.
#ifndef AMBREL_MODEL_PDATA_NUMBER_DATA_POINT_H_
#define AMBREL_MODEL_PDATA_NUMBER_DATA_POINT_H_

#include <cstdint>

#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/pdata/data_point_values.h"
#include "model/pdata/exemplar.h"
#include "model/pdata/internal/lists.h"
#include "model/pdata/points.h"

namespace ambrel::pdata {

class NumberDataPoint
    : public internal::PointBase<NumberDataPoint, proto::metrics::v1::NumberDataPoint>,
      public internal::NumberValue<NumberDataPoint, proto::metrics::v1::NumberDataPoint_AsDouble,
                                   proto::metrics::v1::NumberDataPoint_AsInt> {
 public:
  using PointBase::PointBase;

  ExemplarSlice Exemplars() const { return ExemplarSlice(&Ref().Exemplars); }

  // Attributes, start time, time, value (a source without one leaves dest's),
  // exemplars, flags.
  void CopyTo(NumberDataPoint dest) const;
};

using NumberDataPointSlice =
    internal::PtrSlice<proto::metrics::v1::NumberDataPoint, NumberDataPoint>;

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_NUMBER_DATA_POINT_H_
