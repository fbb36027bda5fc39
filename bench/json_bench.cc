// Throughput of the JSON validator and reader over a ~1 MB metrics document.
//
// Run (optimised build; the machine is shared, so compare medians):
//   cmake --preset default && cmake --build --preset default --target bench_json &&
//   ./build/default/bench/bench_json --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/metrics_document.h"
#include "platform/json/reader.h"
#include "platform/json/validate.h"

namespace ambrel::json {
namespace {

// About 1 MB.
const std::string& Document() {
  // Built on the first call and shared by the benchmarks, which fetch it before their timed loops.
  // The 4096 points at 4 to a metric and 8 metrics to a resource make 1024 metrics in 128
  // resources.
  static const std::string doc = bench::MetricsDocument(4096, 8, 4);
  return doc;
}

// Visits every token, unescaping keys as a decoder does.
size_t WalkAll(std::string_view validated) {
  Reader r(validated);
  // One bracket for each container still open, innermost last, so nesting grows this vector and
  // not the call stack.
  std::vector<char> open;
  std::string scratch;
  size_t tokens = 0;
  // Reads a scalar whole but only enters a container, leaving its members to the loop below. Keys
  // are not counted: {"a":[1,2]} gives 4 tokens, the object, the array and two numbers.
  auto value = [&] {
    ++tokens;
    switch (r.Peek()) {
      case Kind::kObject:
        r.BeginObject();
        open.push_back('{');
        break;
      case Kind::kArray:
        r.BeginArray();
        open.push_back('[');
        break;
      case Kind::kString:
        benchmark::DoNotOptimize(r.ReadString());
        break;
      case Kind::kNumber:
        benchmark::DoNotOptimize(r.ReadNumber());
        break;
      case Kind::kBool:
        benchmark::DoNotOptimize(r.ReadBool());
        break;
      case Kind::kNull:
        r.ReadNull();
        break;
    }
  };
  // A scalar at the top level leaves the stack empty, so the loop does not run.
  value();
  std::string_view key;
  while (!open.empty()) {
    // The innermost bracket decides which call is valid here. False means that container has
    // ended, and popping it resumes its parent.
    const bool more = open.back() == '{' ? r.NextKey(key) : r.NextElement();
    if (!more) {
      open.pop_back();
      continue;
    }
    if (open.back() == '{') benchmark::DoNotOptimize(Unescape(key, scratch));
    value();
  }
  return tokens;
}

void BM_Validate(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    auto result = Validate(doc);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_Validate);

void BM_ReaderWalk(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) benchmark::DoNotOptimize(WalkAll(doc));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ReaderWalk);

void BM_ReaderSkip(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    // Skip consumes the document, so each iteration needs a new reader.
    Reader r(doc);
    benchmark::DoNotOptimize(r.Skip());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ReaderSkip);

void BM_ValidateThenWalk(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    auto [end, err] = Validate(doc);
    if (err) state.SkipWithError(err.message().c_str());
    // The walk covers just the prefix that ends where Validate stopped.
    benchmark::DoNotOptimize(WalkAll(std::string_view(doc).substr(0, end)));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ValidateThenWalk);

}  // namespace
}  // namespace ambrel::json

BENCHMARK_MAIN();
