// Encoding, sizing and decoding metrics batches: the data model's binary codec
// against the protobuf library's generated code for the same schemas (the
// reference, generated at build time from the schemas' own descriptors). Two
// batches, each benchmark run on both:
//
//   gauges      100,000 number points with three attributes each, the shape a
//               receiver produces, and the writer's easiest case (flat points
//               of few fields);
//   histograms  30,000 points of explicit-bucket and exponential histograms,
//               each with three attributes, its buckets and two exemplars
//               (protogen::testing::HistogramPoints).
//
// The reference's tree is parsed from our encoding, and its own encoding must
// have the same length, so both sides work on the same data. A benchmark
// BM_<Op>_<Side>/<batch> times the function <Op><Side> (bench/run.sh counts
// its instructions); every one reports bytes (of the encoding) and points per
// second.
//
// Run (optimised build; the machine is shared, so compare the sides of one
// run, as bench/run.sh does):
//   cmake --preset default && cmake --build --preset default --target bench_codec &&
//   ./build/default/bench/bench_codec --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <google/protobuf/arena.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ambrel/proto/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/testing/trees.h"
#include "platform/errors/check.h"

namespace ambrel {
namespace {

namespace ours = proto::metrics::v1;
namespace ref = refpb::ambrel::proto::metrics::v1;

constexpr int kAttributes = 3;
constexpr int kGaugePoints = 100'000;
constexpr int kHistogramPoints = 30'000;

// One batch on both sides.
struct Sides {
  Sides(ours::MetricsData batch, int point_count) : tree(std::move(batch)), points(point_count) {
    auto [b, err] = tree.Marshal();
    AMBREL_CHECK(!err, "the benchmark batch must encode");
    bytes = std::move(b);
    AMBREL_CHECK(reference.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())),
                 "the reference must parse the benchmark batch");
    AMBREL_CHECK(reference.ByteSizeLong() == bytes.size(),
                 "both sides must encode the benchmark batch to the same length");
  }

  ours::MetricsData tree;
  std::vector<uint8_t> bytes;  // tree's encoding
  ref::MetricsData reference;  // parsed from bytes
  int points;
};

enum class Batch { kGauges, kHistograms };

// Built on first use, so that a filtered run builds only the batch it needs.
const Sides& Prepared(Batch batch) {
  if (batch == Batch::kGauges) {
    static const Sides gauges(protogen::testing::NumberPoints(kGaugePoints, kAttributes),
                              kGaugePoints);
    return gauges;
  }
  static const Sides histograms(protogen::testing::HistogramPoints(kHistogramPoints, kAttributes),
                                kHistogramPoints);
  return histograms;
}

// ---- one operation of each side, kept out of line so that callgrind can count it ----

[[gnu::noinline, gnu::noclone]] size_t EncodeOurs(const Sides& s) {
  auto [bytes, err] = s.tree.Marshal();
  AMBREL_CHECK(!err, "the benchmark batch must encode");
  return bytes.size();
}

[[gnu::noinline, gnu::noclone]] size_t EncodeReference(const Sides& s) {
  return s.reference.SerializeAsString().size();
}

[[gnu::noinline, gnu::noclone]] size_t SizeOurs(const Sides& s) { return s.tree.Size(); }

[[gnu::noinline, gnu::noclone]] size_t SizeReference(const Sides& s) {
  return s.reference.ByteSizeLong();
}

// The decoders return the number of resources read; the tree is freed before
// they return, as a receiver frees it once the batch is passed on.
[[gnu::noinline, gnu::noclone]] size_t DecodeOurs(const Sides& s) {
  ours::MetricsData md;
  AMBREL_CHECK(!md.Unmarshal(s.bytes), "the benchmark batch must decode");
  return md.ResourceMetrics.size();
}

[[gnu::noinline, gnu::noclone]] size_t DecodeReference(const Sides& s) {
  ref::MetricsData md;
  AMBREL_CHECK(md.ParseFromArray(s.bytes.data(), static_cast<int>(s.bytes.size())),
               "the benchmark batch must parse");
  return static_cast<size_t>(md.resource_metrics_size());
}

[[gnu::noinline, gnu::noclone]] size_t DecodeReferenceOnArena(const Sides& s) {
  google::protobuf::Arena arena;
  auto* md = google::protobuf::Arena::CreateMessage<ref::MetricsData>(&arena);
  AMBREL_CHECK(md->ParseFromArray(s.bytes.data(), static_cast<int>(s.bytes.size())),
               "the benchmark batch must parse");
  return static_cast<size_t>(md->resource_metrics_size());
}

// ---- the benchmarks ----

using Op = size_t (*)(const Sides&);

void Run(benchmark::State& state, Batch batch, Op op) {
  const Sides& sides = Prepared(batch);
  for (auto _ : state) benchmark::DoNotOptimize(op(sides));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sides.bytes.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * sides.points);
}

// Registers every operation on both batches, gauges first.
bool RegisterAll() {
  const std::pair<const char*, Batch> batches[] = {{"gauges", Batch::kGauges},
                                                   {"histograms", Batch::kHistograms}};
  const std::pair<const char*, Op> ops[] = {
      {"BM_Encode_Ours", EncodeOurs},
      {"BM_Encode_Reference", EncodeReference},
      {"BM_Size_Ours", SizeOurs},
      {"BM_Size_Reference", SizeReference},
      {"BM_Decode_Ours", DecodeOurs},
      {"BM_Decode_Reference", DecodeReference},
      {"BM_Decode_ReferenceOnArena", DecodeReferenceOnArena},
  };
  for (const auto& [batch_name, batch] : batches) {
    for (const auto& [op_name, op] : ops) {
      const std::string name = std::string(op_name) + "/" + batch_name;
      benchmark::RegisterBenchmark(name.c_str(), Run, batch, op)->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}

const bool registered = RegisterAll();

}  // namespace
}  // namespace ambrel

BENCHMARK_MAIN();
