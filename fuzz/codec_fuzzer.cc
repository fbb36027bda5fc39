// libFuzzer target of the binary readers of every schema package.
//
// The first byte of an input picks the record type (codec_fuzzer.h); the rest
// is read into a new record of that type. Beside what the sanitizers catch
// (reads outside the input, overflow, unbounded recursion), every input must
// keep these properties, whether it reads without error or not:
//   - what the record holds afterwards (all of it, or the part read before
//     the error) is a valid record: Size() is the length that Marshal()
//     writes, and that encoding reads back without error into a record equal
//     to it (up to what the encoding cannot carry, canonical.h) whose own
//     encoding is the same bytes;
//   - a deep copy equals the record;
//   - an input that reads without error reads without error again into the
//     record that already holds it.
// A broken property aborts, which libFuzzer reports with the input.
#include "fuzz/codec_fuzzer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "fuzz/round_trip.h"

namespace ambrel::fuzz {
namespace {

constexpr const char* kTarget = "codec_fuzzer";

template <class R>
void Check(std::span<const uint8_t> input) {
  R r;
  const Error err = r.Unmarshal(input);
  if (err && err.message().empty()) Fail(kTarget, "an error without a message");

  ExpectRoundTrip(kTarget, r);

  R copy;
  r.CopyTo(copy);
  if (!(copy == r)) Fail(kTarget, "a deep copy differs from the record");

  if (!err && r.Unmarshal(input)) Fail(kTarget, "an input that read once fails on a second read");
}

template <size_t... I>
void Dispatch(size_t selector, std::span<const uint8_t> input, std::index_sequence<I...>) {
  ((selector == I ? Check<std::tuple_element_t<I, FuzzedRecords>>(input) : void()), ...);
}

}  // namespace
}  // namespace ambrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ambrel::fuzz;
  if (size == 0) return 0;
  Dispatch(data[0] % kFuzzedRecordCount, std::span<const uint8_t>(data + 1, size - 1),
           std::make_index_sequence<kFuzzedRecordCount>{});
  return 0;
}
