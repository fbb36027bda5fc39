// Writes the seed corpus of codec_fuzzer into a directory: the encodings of
// the sample trees and of some of their parts, each behind its selector byte.
//
//   codec_fuzzer_seeds <directory>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/codec_fuzzer.h"
#include "model/internal/data/protogen/testing/trees.h"

namespace ambrel::fuzz {
namespace {

int written = 0;
bool failed = false;

template <class R>
void Write(const std::string& dir, const R& r) {
  std::vector<uint8_t> bytes = r.Marshal().value;
  bytes.insert(bytes.begin(), SelectorOf<R>());
  const std::string path = dir + "/seed-" + std::to_string(written++);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "codec_fuzzer_seeds: cannot write %s\n", path.c_str());
    failed = true;
  }
}

template <class R>
void WriteEach(const std::string& dir, const std::vector<R>& list) {
  for (const R& r : list) Write(dir, r);
}

// A value nested `levels` deep, alternating arrays and key/value lists, so
// that the fuzzer starts near the readers' nesting bound.
common::AnyValue Nested(int levels) {
  common::AnyValue v;
  v.Value = common::AnyValue_StringValue{"leaf"};
  for (int i = 0; i < levels; ++i) {
    common::AnyValue outer;
    if (i % 2 == 0) {
      auto array = std::make_unique<common::ArrayValue>();
      array->Values.push_back(std::move(v));
      outer.Value = common::AnyValue_ArrayValue{std::move(array)};
    } else {
      auto list = std::make_unique<common::KeyValueList>();
      list->Values.emplace_back();
      list->Values.back().Key = "k";
      list->Values.back().Value = std::move(v);
      outer.Value = common::AnyValue_KvlistValue{std::move(list)};
    }
    v = std::move(outer);
  }
  return v;
}

int Run(const std::string& dir) {
  Write(dir, Nested(38));  // 96 records deep
  Write(dir, Nested(42));  // 106 records deep: beyond the bound
  const metrics::MetricsData md = protogen::testing::SampleMetrics();
  Write(dir, md);
  Write(dir, protogen::testing::NumberPoints(4, 2));
  Write(dir, protogen::testing::SampleTraces());
  Write(dir, protogen::testing::SampleLogs());
  for (const auto& rm : md.ResourceMetrics) {
    Write(dir, rm->Resource);
    WriteEach(dir, rm->Resource.Attributes);
    for (const auto& ilm : rm->InstrumentationLibraryMetrics) {
      Write(dir, ilm->InstrumentationLibrary);
      for (const auto& m : ilm->Metrics) {
        Write(dir, *m);
        if (const auto* g = m->GetGauge()) {
          for (const auto& p : g->DataPoints) {
            Write(dir, *p);
            WriteEach(dir, p->Exemplars);
            for (const auto& kv : p->Attributes) Write(dir, kv.Value);
          }
        }
        if (const auto* h = m->GetHistogram()) {
          for (const auto& p : h->DataPoints) Write(dir, *p);
        }
        if (const auto* e = m->GetExponentialHistogram()) {
          for (const auto& p : e->DataPoints) Write(dir, *p);
        }
        if (const auto* s = m->GetSummary()) {
          for (const auto& p : s->DataPoints) Write(dir, *p);
        }
      }
    }
  }
  for (const auto& rs : protogen::testing::SampleTraces().ResourceSpans) {
    for (const auto& ils : rs->InstrumentationLibrarySpans) {
      for (const auto& span : ils->Spans) Write(dir, *span);
    }
  }
  for (const auto& rl : protogen::testing::SampleLogs().ResourceLogs) {
    for (const auto& ill : rl->InstrumentationLibraryLogs) {
      for (const auto& rec : ill->LogRecords) Write(dir, *rec);
    }
  }
  std::printf("codec_fuzzer_seeds: %d seeds in %s\n", written, dir.c_str());
  return failed ? 1 : 0;
}

}  // namespace
}  // namespace ambrel::fuzz

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: codec_fuzzer_seeds <directory>\n");
    return 2;
  }
  return ambrel::fuzz::Run(argv[1]);
}
