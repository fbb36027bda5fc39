// MetricsWrapper: how the in-memory API and the readers hand a batch's
// top-level record to each other without the record type appearing in the
// API. Every conversion passes the shared reference on; no record is copied.
#ifndef AMBREL_MODEL_INTERNAL_METRICS_WRAPPER_H_
#define AMBREL_MODEL_INTERNAL_METRICS_WRAPPER_H_

#include <memory>
#include <utility>

#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"

namespace ambrel::internal {

struct MetricsWrapper {
  std::shared_ptr<proto::metrics::v1::MetricsData> req{};
};

// The record that the wrapper holds (null for an empty wrapper).
inline std::shared_ptr<proto::metrics::v1::MetricsData> MetricsToAwire(const MetricsWrapper& mw) {
  return mw.req;
}

// A wrapper holding the record.
inline MetricsWrapper MetricsFromAwire(std::shared_ptr<proto::metrics::v1::MetricsData> req) {
  return MetricsWrapper{std::move(req)};
}

}  // namespace ambrel::internal

#endif  // AMBREL_MODEL_INTERNAL_METRICS_WRAPPER_H_
