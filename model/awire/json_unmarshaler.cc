#include "model/awire/json_unmarshaler.h"

#include <utility>

#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/metrics_wrapper.h"

namespace ambrel::awire {

Result<pdata::Metrics> jsonUnmarshaler::UnmarshalMetrics(std::span<const uint8_t> buf) const {
  auto [record, err] = internal::ReadDocument<proto::metrics::v1::MetricsData>(delegate, buf);
  if (err) return err;
  return pdata::MetricsFromInternalRep(::ambrel::internal::MetricsFromAwire(std::move(record)));
}

std::unique_ptr<jsonUnmarshaler> newJSONUnmarshaler() {
  return std::make_unique<jsonUnmarshaler>();
}

std::unique_ptr<pdata::MetricsUnmarshaler> NewJSONMetricsUnmarshaler() {
  return newJSONUnmarshaler();
}

}  // namespace ambrel::awire
