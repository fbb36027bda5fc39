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
#include "platform/protort/codec_reader.h"

namespace ambrel::fuzz {
namespace {

int written = 0;
bool failed = false;

// Writes `bytes` as an input of record type R.
template <class R>
void WriteBytes(const std::string& dir, std::vector<uint8_t> bytes) {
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
void Write(const std::string& dir, const R& r) {
  WriteBytes<R>(dir, r.Marshal().value);
}

template <class R>
void WriteEach(const std::string& dir, const std::vector<R>& list) {
  for (const R& r : list) Write(dir, r);
}

// Values and batches whose records nest just within and just beyond the
// readers' bound, and a list entry without its value field at the bound
// (refused: its value would lie beyond it) and one level above it.
void WriteNested(const std::string& dir) {
  constexpr int kBound = protort::codec::kMaxDecodeDepth;
  for (int depth : {kBound, kBound + 1}) {
    Write(dir, protogen::testing::NestedArrays(depth));
    Write(dir, protogen::testing::MetricsNestedTo(depth));
  }
  const int arrays = (kBound - 2) / 2;  // the entry at the bound
  for (int a : {arrays, arrays - 1}) {
    WriteBytes<common::AnyValue>(dir, protogen::testing::EncodedEntryWithoutValue(a));
  }
}

int Run(const std::string& dir) {
  WriteNested(dir);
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
