// Encoding and decoding a metrics batch of 100,000 number data points with
// three attributes each: the data model's binary codec against the protobuf
// library's generated code for the same schemas (the reference, generated at
// build time from the schemas' own descriptors).
//
// Run (optimised build; the machine is shared, so compare medians):
//   cmake --preset default && cmake --build --preset default --target bench_codec &&
//   ./build/default/bench/bench_codec --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <google/protobuf/arena.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ambrel/proto/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/testing/trees.h"

namespace ambrel {
namespace {

namespace ours = proto::metrics::v1;
namespace ref = refpb::ambrel::proto::metrics::v1;

constexpr int kPoints = 100'000;
constexpr int kAttributes = 3;

const ours::MetricsData& Tree() {
  static const ours::MetricsData tree = protogen::testing::NumberPoints(kPoints, kAttributes);
  return tree;
}

const std::vector<uint8_t>& Encoding() {
  static const std::vector<uint8_t> bytes = Tree().Marshal().value;
  return bytes;
}

const ref::MetricsData& RefTree() {
  static const ref::MetricsData* tree = [] {
    auto* m = new ref::MetricsData();
    if (!m->ParseFromArray(Encoding().data(), static_cast<int>(Encoding().size()))) std::abort();
    return m;
  }();
  return *tree;
}

void SetCounters(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Encoding().size()));
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_Encode_Ours(benchmark::State& state) {
  for (auto _ : state) {
    auto [bytes, err] = Tree().Marshal();
    benchmark::DoNotOptimize(bytes.data());
  }
  SetCounters(state);
}

void BM_Encode_Reference(benchmark::State& state) {
  const ref::MetricsData& tree = RefTree();
  for (auto _ : state) {
    std::string bytes = tree.SerializeAsString();
    benchmark::DoNotOptimize(bytes.data());
  }
  SetCounters(state);
}

void BM_Size_Ours(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Tree().Size());
  SetCounters(state);
}

void BM_Size_Reference(benchmark::State& state) {
  const ref::MetricsData& tree = RefTree();
  for (auto _ : state) benchmark::DoNotOptimize(tree.ByteSizeLong());
  SetCounters(state);
}

void BM_Decode_Ours(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Encoding();
  for (auto _ : state) {
    ours::MetricsData md;
    if (md.Unmarshal(bytes)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(md.ResourceMetrics.data());
  }
  SetCounters(state);
}

void BM_Decode_Reference(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Encoding();
  for (auto _ : state) {
    ref::MetricsData md;
    if (!md.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
      state.SkipWithError("parse failed");
    }
    benchmark::DoNotOptimize(md.resource_metrics_size());
  }
  SetCounters(state);
}

void BM_Decode_ReferenceOnArena(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Encoding();
  for (auto _ : state) {
    google::protobuf::Arena arena;
    auto* md = google::protobuf::Arena::CreateMessage<ref::MetricsData>(&arena);
    if (!md->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
      state.SkipWithError("parse failed");
    }
    benchmark::DoNotOptimize(md->resource_metrics_size());
  }
  SetCounters(state);
}

BENCHMARK(BM_Encode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Size_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Size_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_ReferenceOnArena)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ambrel

BENCHMARK_MAIN();
