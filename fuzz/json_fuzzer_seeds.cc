// Writes the seed corpus of json_fuzzer into a directory: documents of each
// signal that set every field, and documents whose records nest just within
// and just beyond the readers' bound, in each of the ways a value can nest.
//
//   json_fuzzer_seeds <directory>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "model/internal/data/protogen/testing/documents.h"
#include "platform/protort/codec_reader.h"

namespace ambrel::fuzz {
namespace {

namespace docs = protogen::testing;

int written = 0;
bool failed = false;

void Write(const std::string& dir, std::string_view doc) {
  const std::string path = dir + "/seed-" + std::to_string(written++) + ".json";
  std::ofstream out(path, std::ios::binary);
  out.write(doc.data(), static_cast<std::streamsize>(doc.size()));
  if (!out) {
    std::fprintf(stderr, "json_fuzzer_seeds: cannot write %s\n", path.c_str());
    failed = true;
  }
}

int Run(const std::string& dir) {
  Write(dir, docs::FullMetricsDocument());
  Write(dir, docs::FullTracesDocument());
  Write(dir, docs::FullLogsDocument());
  constexpr int kBound = protort::codec::kMaxDecodeDepth;
  for (docs::Nesting n :
       {docs::Nesting::kArrays, docs::Nesting::kLists, docs::Nesting::kKeyWithoutValue}) {
    for (int depth : {kBound, kBound + 1}) {
      Write(dir, docs::MetricsWithValue(docs::NestedValue(depth - docs::kMetricsValueDepth, n)));
      Write(dir, docs::TracesWithValue(docs::NestedValue(depth - docs::kTracesValueDepth, n)));
      Write(dir, docs::LogsWithValue(docs::NestedValue(depth - docs::kLogsValueDepth, n)));
    }
  }
  std::printf("json_fuzzer_seeds: %d seeds in %s\n", written, dir.c_str());
  return failed ? 1 : 0;
}

}  // namespace
}  // namespace ambrel::fuzz

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: json_fuzzer_seeds <directory>\n");
    return 2;
  }
  return ambrel::fuzz::Run(argv[1]);
}
