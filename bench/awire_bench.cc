// Throughput of the JSON metrics reader over a metrics document of 100,000 number
// points (about 25 MB).
//
// Run (optimised build):
//   cmake --preset default && cmake --build --preset default --target bench_awire
//   ./build/default/bench/bench_awire
#include <benchmark/benchmark.h>

#include <string>

#include "bench/metrics_document.h"
#include "model/awire/json_unmarshaler.h"
#include "platform/errors/check.h"

namespace ambrel::awire {
namespace {

constexpr int kPoints = 100'000;
constexpr int kPointsPerMetric = 100;
constexpr int kMetricsPerResource = 10;

const std::string& Document() {
  static const std::string doc =
      bench::MetricsDocument(kPoints, kMetricsPerResource, kPointsPerMetric);
  return doc;
}

void BM_UnmarshalMetrics(benchmark::State& state) {
  const std::string& doc = Document();
  const auto reader = NewJSONMetricsUnmarshaler();
  for (auto _ : state) {
    auto [md, err] = reader->UnmarshalMetrics(doc);
    AMBREL_CHECK(!err, "the benchmark document must decode");
    benchmark::DoNotOptimize(md);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(kPoints),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_UnmarshalMetrics)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ambrel::awire

BENCHMARK_MAIN();
