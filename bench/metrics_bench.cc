// Building, cloning and counting a batch of 100,000 number points with three
// attributes each; every benchmark reports points per second (items_per_second).
//
// Run (optimised build):
//   cmake --preset default && cmake --build --preset default --target bench_metrics &&
//   ./build/default/bench/bench_metrics
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "model/pdata/metrics.h"

namespace ambrel::pdata {
namespace {

constexpr int kMetrics = 100;
constexpr int kPointsPerMetric = 1000;
constexpr int64_t kPoints = int64_t{kMetrics} * kPointsPerMetric;

// One resource, one library, kMetrics cumulative sums of kPointsPerMetric
// integer points, each with the attributes of a per-table statistic.
Metrics Build() {
  static const std::string kTables[] = {"public.orders", "public.customers", "public.items"};
  const Metrics md = NewMetrics();
  const ResourceMetrics rm = md.ResourceMetrics().AppendEmpty();
  rm.Resource().Attributes().InsertString("host.name", "db-1");
  const InstrumentationLibraryMetrics ilm = rm.InstrumentationLibraryMetrics().AppendEmpty();
  ilm.InstrumentationLibrary().SetName("ambreld/postgresql");
  const MetricSlice metrics = ilm.Metrics();
  metrics.EnsureCapacity(kMetrics);
  const Metric m = NewMetric();
  for (int i = 0; i < kMetrics; ++i) {
    m.SetName("postgresql.operations");
    m.SetDescription("The number of db row operations.");
    m.SetUnit("1");
    m.SetDataType(MetricDataTypeSum);
    m.Sum().SetIsMonotonic(true);
    m.Sum().SetAggregationTemporality(MetricAggregationTemporalityCumulative);
    const NumberDataPointSlice points = m.Sum().DataPoints();
    points.EnsureCapacity(kPointsPerMetric);
    for (int p = 0; p < kPointsPerMetric; ++p) {
      const NumberDataPoint point = points.AppendEmpty();
      point.SetStartTimestamp(Timestamp(1640995200000000000));
      point.SetTimestamp(Timestamp(1640995210000000000));
      point.SetIntVal(p);
      const AttributeMap attrs = point.Attributes();
      attrs.EnsureCapacity(3);
      attrs.InsertString("database", "orders");
      attrs.InsertString("table", kTables[p % 3]);
      attrs.InsertString("operation", p % 2 == 0 ? "ins" : "upd");
    }
    m.MoveTo(metrics.AppendEmpty());
  }
  return md;
}

void BM_Build(benchmark::State& state) {
  for (auto _ : state) {
    Metrics md = Build();
    benchmark::DoNotOptimize(md);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

void BM_Clone(benchmark::State& state) {
  const Metrics md = Build();
  for (auto _ : state) {
    Metrics clone = md.Clone();
    benchmark::DoNotOptimize(clone);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Clone)->Unit(benchmark::kMillisecond);

void BM_DataPointCount(benchmark::State& state) {
  const Metrics md = Build();
  for (auto _ : state) {
    benchmark::DoNotOptimize(md.DataPointCount());
    benchmark::DoNotOptimize(md.MetricCount());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_DataPointCount);

void BM_BuildCloneCount(benchmark::State& state) {
  for (auto _ : state) {
    const Metrics clone = Build().Clone();
    if (clone.DataPointCount() != kPoints) state.SkipWithError("wrong point count");
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_BuildCloneCount)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ambrel::pdata

BENCHMARK_MAIN();
