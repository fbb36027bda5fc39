#include "model/pdata/metrics.h"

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

}  // namespace

int64_t Metrics::DataPointCount() const {
  int64_t n = 0;
  ForEachLeafList([&n](MetricSlice metrics) {
    for (int64_t k = 0; k < metrics.Len(); ++k) n += PointCount(metrics.At(k));
  });
  return n;
}

}  // namespace ambrel::pdata
