// Exemplar: the handle over one exemplar record inside the exemplar list of
// a number, histogram or exponential-histogram point (a value list, so the
// handle views a slot of the list's storage).
#ifndef AMBREL_MODEL_PDATA_EXEMPLAR_H_
#define AMBREL_MODEL_PDATA_EXEMPLAR_H_

#include <cstdint>

#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/pdata/accessors.h"
#include "model/pdata/attribute_map.h"
#include "model/pdata/data_point_values.h"
#include "model/pdata/internal/handle.h"
#include "model/pdata/internal/lists.h"
#include "model/pdata/points.h"
#include "model/pdata/timestamp.h"

namespace ambrel::pdata {

class Exemplar : public internal::HandleBase<Exemplar, proto::metrics::v1::Exemplar>,
                 public internal::NumberValue<Exemplar, proto::metrics::v1::Exemplar_AsDouble,
                                              proto::metrics::v1::Exemplar_AsInt>,
                 public internal::TraceIdentifiers<Exemplar> {
 public:
  using HandleBase::HandleBase;

  pdata::Timestamp Timestamp() const { return pdata::Timestamp(Ref().TimeUnixNano); }
  void SetTimestamp(pdata::Timestamp v) const { Ref().TimeUnixNano = static_cast<uint64_t>(v); }

  AttributeMap FilteredAttributes() const { return AttributeMap(&Ref().FilteredAttributes); }

  // TraceID, SetTraceID, SpanID, SetSpanID: TraceIdentifiers.

  void MoveTo(Exemplar dest) const { internal::MoveRecord(Ref(), dest.Ref()); }
  // Time, value (a source without one leaves dest's), filtered attributes,
  // trace identifier, span identifier.
  void CopyTo(Exemplar dest) const;
};

using ExemplarSlice = internal::ValueSlice<proto::metrics::v1::Exemplar, Exemplar>;

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_EXEMPLAR_H_
