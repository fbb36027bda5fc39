#include "model/pdata/metrics.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "platform/errors/check.h"

namespace ambrel::pdata {

namespace {

namespace v1 = proto::metrics::v1;

// The points of one metric: the length of the point list of its kind (0 for
// None). The count visits every metric, so it reads the record directly
// rather than through a handle and the kind's accessor.
int64_t PointCount(const v1::Metric& m) {
  return std::visit(
      []<class Member>(const Member& member) -> int64_t {
        if constexpr (std::is_same_v<Member, std::monostate>) {
          return 0;
        } else {
          const auto& [data] = member;  // every kind's member holds just its data record
          AMBREL_CHECK(data != nullptr, "pdata: a metric's data member refers to no data record");
          return static_cast<int64_t>(data->DataPoints.size());
        }
      },
      m.Data);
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
    for (const auto& slot : internal::Deref(metrics)) {
      n += PointCount(*internal::PointerSlots<v1::Metric>::Get(slot));
    }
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
