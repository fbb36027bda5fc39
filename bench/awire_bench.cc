// Throughput of the JSON decoder over a metrics document of 100,000 number
// points (about 30 MB).
//
// Run (optimised build):
//   cmake --preset default && cmake --build --preset default --target bench_awire
//   ./build/default/bench/bench_awire
#include <benchmark/benchmark.h>

#include <string>

#include "model/awire/decoder.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "platform/errors/check.h"
#include "platform/text/numbers.h"

namespace ambrel::awire {
namespace {

constexpr int kPoints = 100'000;
constexpr int kPointsPerMetric = 100;
constexpr int kMetricsPerResource = 10;

// Resources with attributes; cumulative sums whose points carry two attributes,
// times as quoted and bare integers, and integer and float values.
const std::string& Document() {
  static const std::string doc = [] {
    std::string s = R"({"resourceMetrics":[)";
    int points = 0;
    for (int r = 0; points < kPoints; ++r) {
      if (r > 0) s += ',';
      s +=
          R"({"resource":{"attributes":[{"key":"postgresql.database.name","value":{"stringValue":"db)";
      text::AppendInt(s, r);
      s +=
          R"("}}]},"instrumentationLibraryMetrics":[{"instrumentationLibrary":{"name":"ambreld/postgresql"},"metrics":[)";
      for (int m = 0; m < kMetricsPerResource && points < kPoints; ++m) {
        if (m > 0) s += ',';
        s +=
            R"({"name":"postgresql.blocks_read","description":"The number of blocks read.","unit":"1","sum":{"aggregationTemporality":"AGGREGATION_TEMPORALITY_CUMULATIVE","isMonotonic":true,"dataPoints":[)";
        for (int p = 0; p < kPointsPerMetric && points < kPoints; ++p, ++points) {
          if (p > 0) s += ',';
          s +=
              R"({"attributes":[{"key":"source","value":{"stringValue":"heap_read"}},{"key":"table","value":{"stringValue":"public.table)";
          text::AppendInt(s, p);
          s +=
              R"("}}],"startTimeUnixNano":"1640995200000000000","timeUnixNano":1640995210000000000,)";
          s += p % 2 == 0 ? R"("asInt":")" : R"("asDouble":)";
          text::AppendInt(s, points);
          s += p % 2 == 0 ? R"("})" : ".25e-3}";
        }
        s += "]}}";
      }
      s += "]}]}";
    }
    s += "]}";
    return s;
  }();
  return doc;
}

void BM_UnmarshalMetricsData(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    proto::metrics::v1::MetricsData md;
    const Error err = JSONDecoder{}.Unmarshal(doc, md);
    AMBREL_CHECK(!err, "the benchmark document must decode");
    benchmark::DoNotOptimize(md);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(kPoints),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_UnmarshalMetricsData)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ambrel::awire

BENCHMARK_MAIN();
