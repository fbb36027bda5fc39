#include "model/pdata/metric.h"

#include <memory>
#include <ostream>
#include <tuple>
#include <utility>
#include <variant>

#include "platform/errors/check.h"
#include "platform/text/enumname.h"

namespace ambrel::pdata {

namespace v1 = proto::metrics::v1;

namespace {

// One data kind: its one-of member, the member's field, its handle and its
// MetricDataType.
template <class Alt, class H, auto kDataField, MetricDataType kDataType>
struct Kind {
  using Member = Alt;
  using Handle = H;
  using Record = typename H::OrigType;
  static constexpr auto kField = kDataField;
  static constexpr MetricDataType kType = kDataType;
};

using GaugeKind = Kind<v1::Metric_Gauge, Gauge, &v1::Metric_Gauge::Gauge, MetricDataTypeGauge>;
using SumKind = Kind<v1::Metric_Sum, Sum, &v1::Metric_Sum::Sum, MetricDataTypeSum>;
using HistogramKind = Kind<v1::Metric_Histogram, Histogram, &v1::Metric_Histogram::Histogram,
                           MetricDataTypeHistogram>;
using ExponentialHistogramKind = Kind<v1::Metric_ExponentialHistogram, ExponentialHistogram,
                                      &v1::Metric_ExponentialHistogram::ExponentialHistogram,
                                      MetricDataTypeExponentialHistogram>;
using SummaryKind =
    Kind<v1::Metric_Summary, Summary, &v1::Metric_Summary::Summary, MetricDataTypeSummary>;

// The variant's alternatives stand in the order of the MetricDataType values.
static_assert(std::is_same_v<std::variant_alternative_t<MetricDataTypeSum, v1::isMetric_Data>,
                             v1::Metric_Sum> &&
              std::is_same_v<std::variant_alternative_t<MetricDataTypeSummary, v1::isMetric_Data>,
                             v1::Metric_Summary>);

// Calls f(K{}) for the kind K of type t; nothing for None and other values.
template <class F>
void WithKind(MetricDataType t, F&& f) {
  [&]<class... K>(std::tuple<K...>) {
    ((K::kType == t ? (f(K{}), 0) : 0), ...);
  }(std::tuple<GaugeKind, SumKind, HistogramKind, ExponentialHistogramKind, SummaryKind>{});
}

// The data record of kind K; a metric of another kind, or one whose member
// refers to no record, breaks a precondition.
template <class K>
typename K::Record* DataOf(v1::Metric& m) {
  auto* member = std::get_if<typename K::Member>(&m.Data);
  AMBREL_CHECK(member != nullptr, "pdata: data-kind accessor on a metric of another kind");
  typename K::Record* rec = (member->*K::kField).get();
  AMBREL_CHECK(rec != nullptr, "pdata: a metric's data member refers to no data record");
  return rec;
}

// A new member of kind K referring to a new zero data record.
template <class K>
typename K::Member NewMember() {
  typename K::Member member;
  member.*K::kField = std::make_unique<typename K::Record>();
  return member;
}

}  // namespace

std::string String(MetricDataType t) {
  static constexpr std::string_view kNames[] = {
      "None", "Gauge", "Sum", "Histogram", "ExponentialHistogram", "Summary"};
  return std::string(text::EnumName(kNames, t).value_or(""));
}

std::ostream& operator<<(std::ostream& os, MetricDataType t) { return os << String(t); }

std::string String(MetricAggregationTemporality t) {
  return v1::String(static_cast<v1::AggregationTemporality>(t));
}

std::ostream& operator<<(std::ostream& os, MetricAggregationTemporality t) {
  return os << String(t);
}

MetricDataType Metric::DataType() const { return static_cast<MetricDataType>(Ref().Data.index()); }

void Metric::SetDataType(MetricDataType ty) const {
  v1::Metric& m = Ref();
  WithKind(ty, [&m]<class K>(K) {
    m.Data.emplace<typename K::Member>(NewMember<K>());  // made before the old data goes
  });
}

pdata::Gauge Metric::Gauge() const { return pdata::Gauge(DataOf<GaugeKind>(Ref())); }
pdata::Sum Metric::Sum() const { return pdata::Sum(DataOf<SumKind>(Ref())); }
pdata::Histogram Metric::Histogram() const {
  return pdata::Histogram(DataOf<HistogramKind>(Ref()));
}
pdata::ExponentialHistogram Metric::ExponentialHistogram() const {
  return pdata::ExponentialHistogram(DataOf<ExponentialHistogramKind>(Ref()));
}
pdata::Summary Metric::Summary() const { return pdata::Summary(DataOf<SummaryKind>(Ref())); }

void Metric::CopyTo(Metric dest) const {
  v1::Metric& s = Ref();
  v1::Metric& d = dest.Ref();
  if (&s == &d) return;
  d.Name = s.Name;
  d.Description = s.Description;
  d.Unit = s.Unit;
  WithKind(DataType(), [&]<class K>(K) {
    typename K::Member member = NewMember<K>();
    typename K::Handle(DataOf<K>(s)).CopyTo(typename K::Handle((member.*K::kField).get()));
    d.Data.emplace<typename K::Member>(std::move(member));
  });
}

Metric NewMetric() { return internal::MakeDetached<Metric>(); }

}  // namespace ambrel::pdata
