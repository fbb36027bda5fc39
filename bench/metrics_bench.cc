// Building, cloning and counting a batch of 100,000 number points with three
// attributes each: the data model against the protobuf library's generated
// code for the same schemas (the reference, generated at build time from the
// schemas' own descriptors), on the heap and on an arena. Both sides build the
// same tree: one resource with one attribute, one library, 100 cumulative
// monotonic sums of 1,000 integer points, each point with two times and the
// attributes of a per-table statistic. A benchmark BM_<Op>_<Side> times the
// function <Op><Side> (bench/run.sh counts its instructions); every one
// reports points per second (items_per_second).
//
// Run (optimised build; the machine is shared, so compare the sides of one
// run, as bench/run.sh does):
//   cmake --preset default && cmake --build --preset default --target bench_metrics &&
//   ./build/default/bench/bench_metrics --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <google/protobuf/arena.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ambrel/proto/metrics/v1/metrics.pb.h"
#include "bench/reference_counts.h"
#include "model/pdata/metrics.h"
#include "platform/errors/check.h"

namespace ambrel {
namespace {

namespace ref = refpb::ambrel::proto::metrics::v1;
namespace refcommon = refpb::ambrel::proto::common::v1;
using bench::RefDataPointCount;
using bench::RefMetricCount;

constexpr int kMetrics = 100;
constexpr int kPointsPerMetric = 1000;
constexpr int64_t kPoints = int64_t{kMetrics} * kPointsPerMetric;

const std::string kTables[] = {"public.orders", "public.customers", "public.items"};
constexpr uint64_t kStart = 1640995200000000000;
constexpr uint64_t kTime = 1640995210000000000;

// ---- the data model ----

pdata::Metrics Build() {
  using namespace pdata;
  const Metrics md = NewMetrics();
  const ResourceMetrics rm = md.ResourceMetrics().AppendEmpty();
  rm.Resource().Attributes().InsertString("host.name", "db-1");
  const InstrumentationLibraryMetrics ilm = rm.InstrumentationLibraryMetrics().AppendEmpty();
  ilm.InstrumentationLibrary().SetName("ambreld/postgresql");
  const MetricSlice metrics = ilm.Metrics();
  metrics.EnsureCapacity(kMetrics);
  for (int i = 0; i < kMetrics; ++i) {
    const Metric m = metrics.AppendEmpty();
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
      point.SetStartTimestamp(Timestamp(kStart));
      point.SetTimestamp(Timestamp(kTime));
      point.SetIntVal(p);
      const AttributeMap attrs = point.Attributes();
      attrs.EnsureCapacity(3);
      attrs.InsertString("database", "orders");
      attrs.InsertString("table", kTables[p % 3]);
      attrs.InsertString("operation", p % 2 == 0 ? "ins" : "upd");
    }
  }
  return md;
}

const pdata::Metrics& Tree() {
  static const pdata::Metrics md = Build();
  return md;
}

// ---- one operation of each side, kept out of line so that callgrind can count it ----
// (the reference's are below its tree)

[[gnu::noinline, gnu::noclone]] void BuildOurs() {
  pdata::Metrics md = Build();
  benchmark::DoNotOptimize(md);
}

[[gnu::noinline, gnu::noclone]] void CloneOurs(const pdata::Metrics& md) {
  pdata::Metrics clone = md.Clone();
  benchmark::DoNotOptimize(clone);
}

[[gnu::noinline, gnu::noclone]] void CountOurs(const pdata::Metrics& md) {
  benchmark::DoNotOptimize(md.DataPointCount());
  benchmark::DoNotOptimize(md.MetricCount());
}

[[gnu::noinline, gnu::noclone]] void BuildCloneCountOurs() {
  AMBREL_CHECK(Build().Clone().DataPointCount() == kPoints, "the clone must have every point");
}

// ---- the reference ----

void AddString(google::protobuf::RepeatedPtrField<refcommon::KeyValue>* attrs, const char* key,
               const std::string& value) {
  refcommon::KeyValue* kv = attrs->Add();
  kv->set_key(key);
  kv->mutable_value()->set_string_value(value);
}

// Fills an empty md (on the heap or on an arena) with the tree Build makes.
void RefBuild(ref::MetricsData& md) {
  static const std::string kDatabase = "orders";
  static const std::string kOperations[] = {"ins", "upd"};
  ref::ResourceMetrics* rm = md.add_resource_metrics();
  AddString(rm->mutable_resource()->mutable_attributes(), "host.name", "db-1");
  ref::InstrumentationLibraryMetrics* ilm = rm->add_instrumentation_library_metrics();
  ilm->mutable_instrumentation_library()->set_name("ambreld/postgresql");
  ilm->mutable_metrics()->Reserve(kMetrics);
  for (int i = 0; i < kMetrics; ++i) {
    ref::Metric* m = ilm->add_metrics();
    m->set_name("postgresql.operations");
    m->set_description("The number of db row operations.");
    m->set_unit("1");
    ref::Sum* sum = m->mutable_sum();
    sum->set_is_monotonic(true);
    sum->set_aggregation_temporality(ref::AGGREGATION_TEMPORALITY_CUMULATIVE);
    sum->mutable_data_points()->Reserve(kPointsPerMetric);
    for (int p = 0; p < kPointsPerMetric; ++p) {
      ref::NumberDataPoint* point = sum->add_data_points();
      point->set_start_time_unix_nano(kStart);
      point->set_time_unix_nano(kTime);
      point->set_as_int(p);
      auto* attrs = point->mutable_attributes();
      attrs->Reserve(3);
      AddString(attrs, "database", kDatabase);
      AddString(attrs, "table", kTables[p % 3]);
      AddString(attrs, "operation", kOperations[p % 2]);
    }
  }
}

const ref::MetricsData& RefTree() {
  static const ref::MetricsData* tree = [] {
    auto* md = new ref::MetricsData();
    RefBuild(*md);
    return md;
  }();
  return *tree;
}

// Where a reference benchmark puts its messages: each on the heap, or all on
// one arena; either way they are freed when this goes.
template <bool kOnArena>
class Messages {
 public:
  ref::MetricsData* New() {
    if constexpr (kOnArena) {
      return google::protobuf::Arena::CreateMessage<ref::MetricsData>(&arena_);
    } else {
      return heap_.emplace_back(std::make_unique<ref::MetricsData>()).get();
    }
  }

 private:
  google::protobuf::Arena arena_;
  std::vector<std::unique_ptr<ref::MetricsData>> heap_;
};

template <bool kOnArena>
void BuildIn() {
  Messages<kOnArena> messages;
  ref::MetricsData* md = messages.New();
  RefBuild(*md);
  benchmark::DoNotOptimize(md);
}

template <bool kOnArena>
void CloneIn(const ref::MetricsData& md) {
  Messages<kOnArena> messages;
  ref::MetricsData* clone = messages.New();
  clone->CopyFrom(md);
  benchmark::DoNotOptimize(clone);
}

template <bool kOnArena>
void BuildCloneCountIn() {
  Messages<kOnArena> messages;
  ref::MetricsData* md = messages.New();
  RefBuild(*md);
  ref::MetricsData* clone = messages.New();
  clone->CopyFrom(*md);
  AMBREL_CHECK(RefDataPointCount(*clone) == kPoints, "the clone must have every point");
}

[[gnu::noinline, gnu::noclone]] void BuildReference() { BuildIn<false>(); }
[[gnu::noinline, gnu::noclone]] void BuildReferenceOnArena() { BuildIn<true>(); }

[[gnu::noinline, gnu::noclone]] void CloneReference(const ref::MetricsData& md) {
  CloneIn<false>(md);
}
[[gnu::noinline, gnu::noclone]] void CloneReferenceOnArena(const ref::MetricsData& md) {
  CloneIn<true>(md);
}

[[gnu::noinline, gnu::noclone]] void CountReference(const ref::MetricsData& md) {
  benchmark::DoNotOptimize(RefDataPointCount(md));
  benchmark::DoNotOptimize(RefMetricCount(md));
}

[[gnu::noinline, gnu::noclone]] void BuildCloneCountReference() { BuildCloneCountIn<false>(); }
[[gnu::noinline, gnu::noclone]] void BuildCloneCountReferenceOnArena() {
  BuildCloneCountIn<true>();
}

// ---- the benchmarks ----

// Times kOp(): Build and BuildCloneCount.
template <auto kOp>
void Timed(benchmark::State& state) {
  for (auto _ : state) kOp();
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// Times kOp(kTree()), the tree made before the clock starts: Clone and Count.
template <auto kOp, auto kTree>
void TimedOn(benchmark::State& state) {
  const auto& md = kTree();
  for (auto _ : state) kOp(md);
  state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(Timed<BuildOurs>)->Name("BM_Build_Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Timed<BuildReference>)->Name("BM_Build_Reference")->Unit(benchmark::kMillisecond);
BENCHMARK(Timed<BuildReferenceOnArena>)
    ->Name("BM_Build_ReferenceOnArena")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TimedOn<CloneOurs, Tree>)->Name("BM_Clone_Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TimedOn<CloneReference, RefTree>)
    ->Name("BM_Clone_Reference")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TimedOn<CloneReferenceOnArena, RefTree>)
    ->Name("BM_Clone_ReferenceOnArena")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TimedOn<CountOurs, Tree>)->Name("BM_Count_Ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(TimedOn<CountReference, RefTree>)
    ->Name("BM_Count_Reference")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Timed<BuildCloneCountOurs>)
    ->Name("BM_BuildCloneCount_Ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Timed<BuildCloneCountReference>)
    ->Name("BM_BuildCloneCount_Reference")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Timed<BuildCloneCountReferenceOnArena>)
    ->Name("BM_BuildCloneCount_ReferenceOnArena")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ambrel

BENCHMARK_MAIN();
