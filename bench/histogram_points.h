// A metrics batch of histogram points with exemplars: the counterpart, for the
// richer point kinds, of protogen::testing::NumberPoints (whose flat number
// points are where the binary writer has least to do). These points give the
// codec packed number lists, embedded records, nested lists and fixed-length
// identifiers to write and read.
#ifndef AMBREL_BENCH_HISTOGRAM_POINTS_H_
#define AMBREL_BENCH_HISTOGRAM_POINTS_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"

namespace ambrel::bench {

namespace histogram_points_internal {

namespace common = proto::common::v1;
namespace metrics = proto::metrics::v1;

inline common::KeyValue StringAttribute(std::string key, std::string value) {
  common::KeyValue kv;
  kv.Key = std::move(key);
  kv.Value.Value = common::AnyValue_StringValue{std::move(value)};
  return kv;
}

// An identifier whose bytes count up from `seed` (never all zero).
template <class Id>
Id CountingId(uint32_t seed) {
  std::array<uint8_t, Id::kLength> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed + i + 1);
  return Id(bytes);
}

// Point i's two exemplars: an integer one and a float one.
inline void AddExemplars(int i, std::vector<metrics::Exemplar>& out) {
  for (int e = 0; e < 2; ++e) {
    metrics::Exemplar& x = out.emplace_back();
    x.FilteredAttributes.push_back(
        StringAttribute("client.address", "10.0.0." + std::to_string(e)));
    x.TimeUnixNano = 1'650'000'005'000'000'000 + static_cast<uint64_t>(i);
    if (e == 0) {
      x.Value = metrics::Exemplar_AsInt{i};
    } else {
      x.Value = metrics::Exemplar_AsDouble{i * 0.5};
    }
    x.TraceId = CountingId<data::TraceID>(static_cast<uint32_t>(i));
    x.SpanId = CountingId<data::SpanID>(static_cast<uint32_t>(i + e));
  }
}

// A point of either kind with the fields both kinds have.
template <class Point>
std::unique_ptr<Point> NewPoint(int i, int attributes) {
  auto p = std::make_unique<Point>();
  for (int a = 0; a < attributes; ++a) {
    p->Attributes.push_back(
        StringAttribute("attribute." + std::to_string(a), "value-" + std::to_string(i)));
  }
  p->StartTimeUnixNano = 1'650'000'000'000'000'000 + static_cast<uint64_t>(i);
  p->TimeUnixNano = 1'650'000'010'000'000'000 + static_cast<uint64_t>(i);
  p->Count = 1000 + static_cast<uint64_t>(i);
  p->Sum = i * 1.75;
  AddExemplars(i, p->Exemplars);
  return p;
}

// Ten bucket counts over nine explicit bounds.
inline std::unique_ptr<metrics::HistogramDataPoint> ExplicitPoint(int i, int attributes) {
  auto p = NewPoint<metrics::HistogramDataPoint>(i, attributes);
  p->BucketCounts = protort::Slice<uint64_t>::Make(10);
  for (uint64_t b = 0; b < 10; ++b) p->BucketCounts[b] = (static_cast<uint64_t>(i) + b * 37) % 500;
  p->ExplicitBounds = protort::Slice<double>{0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5};
  return p;
}

// Eight positive and four negative buckets at scale 3.
inline std::unique_ptr<metrics::ExponentialHistogramDataPoint> ExponentialPoint(int i,
                                                                                int attributes) {
  auto p = NewPoint<metrics::ExponentialHistogramDataPoint>(i, attributes);
  p->Scale = 3;
  p->ZeroCount = static_cast<uint64_t>(i % 7);
  p->Positive.Offset = i % 20;
  p->Positive.BucketCounts = protort::Slice<uint64_t>::Make(8);
  for (uint64_t b = 0; b < 8; ++b) p->Positive.BucketCounts[b] = static_cast<uint64_t>(i) % 300 + b;
  p->Negative.Offset = -(i % 5);
  p->Negative.BucketCounts = protort::Slice<uint64_t>{1, 2, 3, static_cast<uint64_t>(i % 100)};
  return p;
}

}  // namespace histogram_points_internal

// A batch of `points` points spread like NumberPoints's (100 to a metric, ten
// metrics to a resource), the metrics alternately explicit-bucket histograms
// (delta) and exponential histograms (cumulative). Every point has
// `attributes` string attributes, two times, a count, a sum, its buckets, and
// two exemplars, each with a filtered attribute, a time, a value and a trace
// and span identifier.
inline proto::metrics::v1::MetricsData HistogramPoints(int points, int attributes) {
  using namespace histogram_points_internal;
  constexpr int kPointsPerMetric = 100;
  constexpr int kMetricsPerResource = 10;
  metrics::MetricsData md;
  metrics::InstrumentationLibraryMetrics* ilm = nullptr;
  metrics::Histogram* histogram = nullptr;
  metrics::ExponentialHistogram* exponential = nullptr;
  for (int i = 0; i < points; ++i) {
    if (i % (kPointsPerMetric * kMetricsPerResource) == 0) {
      auto rm = std::make_unique<metrics::ResourceMetrics>();
      rm->Resource.Attributes.push_back(
          StringAttribute("service.name", "receiver-" + std::to_string(i)));
      rm->Resource.Attributes.push_back(StringAttribute("host.name", "db-host"));
      auto lib = std::make_unique<metrics::InstrumentationLibraryMetrics>();
      lib->InstrumentationLibrary.Name = "ambreld/postgresql";
      ilm = lib.get();
      rm->InstrumentationLibraryMetrics.push_back(std::move(lib));
      md.ResourceMetrics.push_back(std::move(rm));
    }
    const int metric = i / kPointsPerMetric;
    if (i % kPointsPerMetric == 0) {
      auto m = std::make_unique<metrics::Metric>();
      m->Name = "postgresql.latency." + std::to_string(metric);
      m->Description = "The time a query took.";
      m->Unit = "s";
      if (metric % 2 == 0) {
        auto h = std::make_unique<metrics::Histogram>();
        h->AggregationTemporality = metrics::AggregationTemporality_AGGREGATION_TEMPORALITY_DELTA;
        histogram = h.get();
        m->Data = metrics::Metric_Histogram{std::move(h)};
      } else {
        auto h = std::make_unique<metrics::ExponentialHistogram>();
        h->AggregationTemporality =
            metrics::AggregationTemporality_AGGREGATION_TEMPORALITY_CUMULATIVE;
        exponential = h.get();
        m->Data = metrics::Metric_ExponentialHistogram{std::move(h)};
      }
      ilm->Metrics.push_back(std::move(m));
    }
    if (metric % 2 == 0) {
      histogram->DataPoints.push_back(ExplicitPoint(i, attributes));
    } else {
      exponential->DataPoints.push_back(ExponentialPoint(i, attributes));
    }
  }
  return md;
}

}  // namespace ambrel::bench

#endif  // AMBREL_BENCH_HISTOGRAM_POINTS_H_
