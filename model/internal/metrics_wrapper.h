// MetricsWrapper: the record wrapper of a batch of metrics (record_wrapper.h).
#ifndef AMBREL_MODEL_INTERNAL_METRICS_WRAPPER_H_
#define AMBREL_MODEL_INTERNAL_METRICS_WRAPPER_H_

#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/record_wrapper.h"

namespace ambrel::internal {

using MetricsWrapper = RecordWrapper<proto::metrics::v1::MetricsData>;

inline constexpr auto MetricsToAwire = &UnwrapRecord<proto::metrics::v1::MetricsData>;
inline constexpr auto MetricsFromAwire = &WrapRecord<proto::metrics::v1::MetricsData>;

}  // namespace ambrel::internal

#endif  // AMBREL_MODEL_INTERNAL_METRICS_WRAPPER_H_
