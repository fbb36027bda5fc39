// libFuzzer target of the JSON reader.
//
// Every input is read as a metrics, a trace and a log document, through the
// reader that the data model gives out. Beside what the sanitizers catch, an
// input that reads without error must give a tree that the binary form
// carries whole: it is written, read back by the binary reader without error
// (the two readers share one bound on nesting), and what reads back equals the
// tree, up to what the encoding cannot carry (round_trip.h). A failed read
// must give an error with a message and no tree.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "fuzz/round_trip.h"
#include "model/awire/json_unmarshaler.h"

namespace ambrel::fuzz {
namespace {

constexpr const char* kTarget = "json_fuzzer";

template <class Root>
void Check(const Result<Root>& read) {
  const auto& [root, err] = read;
  if (err) {
    if (err.message().empty()) Fail(kTarget, "an error without a message");
    if (root.orig != nullptr) Fail(kTarget, "a failed read gave a tree");
    return;
  }
  if (root.orig == nullptr) Fail(kTarget, "a read without error gave no tree");
  ExpectRoundTrip(kTarget, *root.orig);
}

}  // namespace
}  // namespace ambrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ambrel;
  static const std::unique_ptr<awire::jsonUnmarshaler> reader = awire::newJSONUnmarshaler();
  const std::span<const uint8_t> input(data, size);
  fuzz::Check(reader->UnmarshalMetrics(input));
  fuzz::Check(reader->UnmarshalTraces(input));
  fuzz::Check(reader->UnmarshalLogs(input));
  return 0;
}
