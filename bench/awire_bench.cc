// Throughput of the JSON metrics reader over a metrics document of 100,000
// number points (about 22 MB), against the protobuf library's JSON parser
// reading the same document into its generated code for the same schemas
// (the reference, generated at build time from the schemas' own descriptors).
// A benchmark BM_<Op>_<Side> times the function <Op><Side> (bench/run.sh
// counts its instructions); both report bytes per second and points per
// second.
//
// Run (optimised build; the machine is shared, so compare the sides of one
// run, as bench/run.sh does):
//   cmake --preset default && cmake --build --preset default --target bench_awire &&
//   ./build/default/bench/bench_awire --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <google/protobuf/util/json_util.h>

#include <cstdint>
#include <string>

#include "ambrel/proto/metrics/v1/metrics.pb.h"
#include "bench/metrics_document.h"
#include "bench/reference_counts.h"
#include "model/awire/json_unmarshaler.h"
#include "platform/errors/check.h"

namespace ambrel {
namespace {

namespace ref = refpb::ambrel::proto::metrics::v1;

constexpr int kPoints = 100'000;
constexpr int kPointsPerMetric = 100;
constexpr int kMetricsPerResource = 10;

const std::string& Document() {
  static const std::string doc =
      bench::MetricsDocument(kPoints, kMetricsPerResource, kPointsPerMetric);
  return doc;
}

void SetCounters(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Document().size()));
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(kPoints),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// ---- one read of each side, kept out of line so that callgrind can count it ----
// Each returns the number of points read; the tree is freed before it returns.

[[gnu::noinline, gnu::noclone]] int64_t UnmarshalMetricsOurs(
    const pdata::MetricsUnmarshaler& reader, const std::string& doc) {
  auto [md, err] = reader.UnmarshalMetrics(doc);
  AMBREL_CHECK(!err, "the benchmark document must decode");
  return md.DataPointCount();
}

[[gnu::noinline, gnu::noclone]] int64_t UnmarshalMetricsReference(const std::string& doc) {
  ref::MetricsData md;
  const auto status = google::protobuf::util::JsonStringToMessage(doc, &md);
  AMBREL_CHECK(status.ok(), "the benchmark document must parse");
  return bench::RefDataPointCount(md);
}

// ---- the benchmarks ----

void BM_UnmarshalMetrics_Ours(benchmark::State& state) {
  const std::string& doc = Document();
  const auto reader = awire::NewJSONMetricsUnmarshaler();
  for (auto _ : state) {
    AMBREL_CHECK(UnmarshalMetricsOurs(*reader, doc) == kPoints,
                 "the benchmark document must give every point");
  }
  SetCounters(state);
}

void BM_UnmarshalMetrics_Reference(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    AMBREL_CHECK(UnmarshalMetricsReference(doc) == kPoints,
                 "the benchmark document must give every point");
  }
  SetCounters(state);
}

BENCHMARK(BM_UnmarshalMetrics_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnmarshalMetrics_Reference)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ambrel

BENCHMARK_MAIN();
