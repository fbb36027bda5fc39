// Metrics: the root handle of a batch of metrics, and the groups below it
// (ResourceMetrics, InstrumentationLibraryMetrics) with their lists.
//
// The root owns the batch's top-level record through a shared reference:
// copies of a root share the batch, and the batch lives as long as a root or
// a wrapper refers to it. A root without a record (what a failed read gives)
// may only be copied, stored and compared.
#ifndef AMBREL_MODEL_PDATA_METRICS_H_
#define AMBREL_MODEL_PDATA_METRICS_H_

#include <cstdint>
#include <memory>

#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/metrics_wrapper.h"
#include "model/pdata/groups.h"
#include "model/pdata/internal/lists.h"
#include "model/pdata/metric.h"

namespace ambrel::pdata {

class InstrumentationLibraryMetrics
    : public internal::LibraryGroup<InstrumentationLibraryMetrics,
                                    proto::metrics::v1::InstrumentationLibraryMetrics, MetricSlice,
                                    &proto::metrics::v1::InstrumentationLibraryMetrics::Metrics> {
 public:
  using LibraryGroup::LibraryGroup;

  // The group's own metric list.
  MetricSlice Metrics() const { return Children(); }
};

using InstrumentationLibraryMetricsSlice =
    internal::PtrSlice<proto::metrics::v1::InstrumentationLibraryMetrics,
                       InstrumentationLibraryMetrics>;

class ResourceMetrics
    : public internal::ResourceGroup<
          ResourceMetrics, proto::metrics::v1::ResourceMetrics, InstrumentationLibraryMetricsSlice,
          &proto::metrics::v1::ResourceMetrics::InstrumentationLibraryMetrics> {
 public:
  using ResourceGroup::ResourceGroup;

  // The group's own list of library groups.
  InstrumentationLibraryMetricsSlice InstrumentationLibraryMetrics() const { return Children(); }
};

using ResourceMetricsSlice =
    internal::PtrSlice<proto::metrics::v1::ResourceMetrics, ResourceMetrics>;

class Metrics
    : public internal::BatchRoot<Metrics, proto::metrics::v1::MetricsData, ResourceMetricsSlice,
                                 &proto::metrics::v1::MetricsData::ResourceMetrics> {
 public:
  // A root without a record, or the root over a top-level record, sharing
  // its ownership.
  using BatchRoot::BatchRoot;

  // The batch's own list of resource groups.
  ResourceMetricsSlice ResourceMetrics() const { return Resources(); }

  // Clone() (BatchRoot): a new batch holding a deep copy of this one, which
  // shares only number lists and bytes with the source; the resources'
  // dropped-attributes counts are 0 in the copy.

  // The number of metrics, of any kind or none.
  int64_t MetricCount() const { return LeafCount(); }
  // The number of data points: for each metric the length of the point list
  // of its kind (0 for None); exemplars and quantile values do not count.
  int64_t DataPointCount() const;

  // InternalRep() (BatchRoot): a MetricsWrapper onto this root's record.
};

// A new batch whose resource list has no storage.
inline Metrics NewMetrics() { return Metrics(std::make_shared<proto::metrics::v1::MetricsData>()); }

// The root over the wrapper's record (no copy); an empty wrapper gives a root
// without a record.
inline Metrics MetricsFromInternalRep(::ambrel::internal::MetricsWrapper wrapper) {
  return Metrics(::ambrel::internal::MetricsToAwire(wrapper));
}

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_METRICS_H_
