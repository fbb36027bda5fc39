// Counting walks over the reference's generated metrics records, the
// counterparts of the data model's MetricCount and DataPointCount.
#ifndef AMBREL_BENCH_REFERENCE_COUNTS_H_
#define AMBREL_BENCH_REFERENCE_COUNTS_H_

#include <cstdint>

#include "ambrel/proto/metrics/v1/metrics.pb.h"

namespace ambrel::bench {

namespace ref = refpb::ambrel::proto::metrics::v1;

// The length of the point list of the metric's kind (0 without data).
inline int64_t RefPointCount(const ref::Metric& m) {
  switch (m.data_case()) {
    case ref::Metric::kGauge:
      return m.gauge().data_points_size();
    case ref::Metric::kSum:
      return m.sum().data_points_size();
    case ref::Metric::kHistogram:
      return m.histogram().data_points_size();
    case ref::Metric::kExponentialHistogram:
      return m.exponential_histogram().data_points_size();
    case ref::Metric::kSummary:
      return m.summary().data_points_size();
    default:
      return 0;
  }
}

inline int64_t RefDataPointCount(const ref::MetricsData& md) {
  int64_t n = 0;
  for (const auto& rm : md.resource_metrics()) {
    for (const auto& ilm : rm.instrumentation_library_metrics()) {
      for (const auto& m : ilm.metrics()) n += RefPointCount(m);
    }
  }
  return n;
}

inline int64_t RefMetricCount(const ref::MetricsData& md) {
  int64_t n = 0;
  for (const auto& rm : md.resource_metrics()) {
    for (const auto& ilm : rm.instrumentation_library_metrics()) n += ilm.metrics_size();
  }
  return n;
}

}  // namespace ambrel::bench

#endif  // AMBREL_BENCH_REFERENCE_COUNTS_H_
