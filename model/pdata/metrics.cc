#include "model/pdata/metrics.h"

#include <utility>

namespace ambrel::pdata {

namespace {

// The points of one metric, by its kind.
int64_t PointCount(Metric m) {
  switch (m.DataType()) {
    case MetricDataTypeGauge:
      return m.Gauge().DataPoints().Len();
    case MetricDataTypeSum:
      return m.Sum().DataPoints().Len();
    case MetricDataTypeHistogram:
      return m.Histogram().DataPoints().Len();
    case MetricDataTypeExponentialHistogram:
      return m.ExponentialHistogram().DataPoints().Len();
    case MetricDataTypeSummary:
      return m.Summary().DataPoints().Len();
    default:
      return 0;
  }
}

// Calls f(metrics) for the metric list of every library group, in order.
template <class F>
void ForEachMetricList(ResourceMetricsSlice resources, F&& f) {
  for (int64_t i = 0; i < resources.Len(); ++i) {
    const InstrumentationLibraryMetricsSlice libraries =
        resources.At(i).InstrumentationLibraryMetrics();
    for (int64_t j = 0; j < libraries.Len(); ++j) f(libraries.At(j).Metrics());
  }
}

}  // namespace

ResourceMetricsSlice Metrics::ResourceMetrics() const {
  return ResourceMetricsSlice(&Ref().ResourceMetrics);
}

Metrics Metrics::Clone() const {
  Metrics clone = NewMetrics();
  ResourceMetrics().CopyTo(clone.ResourceMetrics());
  return clone;
}

int64_t Metrics::MetricCount() const {
  int64_t n = 0;
  ForEachMetricList(ResourceMetrics(), [&n](MetricSlice metrics) { n += metrics.Len(); });
  return n;
}

int64_t Metrics::DataPointCount() const {
  int64_t n = 0;
  ForEachMetricList(ResourceMetrics(), [&n](MetricSlice metrics) {
    for (int64_t k = 0; k < metrics.Len(); ++k) n += PointCount(metrics.At(k));
  });
  return n;
}

::ambrel::internal::MetricsWrapper Metrics::InternalRep() const {
  return ::ambrel::internal::MetricsFromAwire(orig);
}

Metrics NewMetrics() { return Metrics(std::make_shared<proto::metrics::v1::MetricsData>()); }

Metrics MetricsFromInternalRep(::ambrel::internal::MetricsWrapper wrapper) {
  return Metrics(::ambrel::internal::MetricsToAwire(wrapper));
}

}  // namespace ambrel::pdata
