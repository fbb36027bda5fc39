#include "model/awire/json_unmarshaler.h"

#include <memory>
#include <utility>

#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/trace/v1/trace.pb.h"
#include "model/internal/logs_wrapper.h"
#include "model/internal/metrics_wrapper.h"
#include "model/internal/traces_wrapper.h"

namespace ambrel::awire {

namespace {

// The root over a new record of type R read from `buf`, handed over through
// the signal's wrapper (from_awire) and root conversion (from_internal_rep);
// nothing is copied. On failure, a root without a record and the decoder's
// error.
template <protort::Record R, class FromAwire, class FromInternalRep>
auto ReadBatch(const JSONDecoder& decoder, std::span<const uint8_t> buf, FromAwire from_awire,
               FromInternalRep from_internal_rep)
    -> Result<decltype(from_internal_rep(from_awire(std::shared_ptr<R>())))> {
  auto [record, err] = internal::ReadDocument<R>(decoder, buf);
  if (err) return err;
  return from_internal_rep(from_awire(std::move(record)));
}

}  // namespace

Result<pdata::Metrics> jsonUnmarshaler::UnmarshalMetrics(std::span<const uint8_t> buf) const {
  return ReadBatch<proto::metrics::v1::MetricsData>(
      delegate, buf, ::ambrel::internal::MetricsFromAwire, pdata::MetricsFromInternalRep);
}

Result<pdata::Traces> jsonUnmarshaler::UnmarshalTraces(std::span<const uint8_t> buf) const {
  return ReadBatch<proto::trace::v1::TracesData>(delegate, buf, ::ambrel::internal::TracesFromAwire,
                                                 pdata::TracesFromInternalRep);
}

Result<pdata::Logs> jsonUnmarshaler::UnmarshalLogs(std::span<const uint8_t> buf) const {
  return ReadBatch<proto::logs::v1::LogsData>(delegate, buf, ::ambrel::internal::LogsFromAwire,
                                              pdata::LogsFromInternalRep);
}

std::unique_ptr<jsonUnmarshaler> newJSONUnmarshaler() {
  return std::make_unique<jsonUnmarshaler>();
}

std::unique_ptr<pdata::MetricsUnmarshaler> NewJSONMetricsUnmarshaler() {
  return newJSONUnmarshaler();
}

}  // namespace ambrel::awire
