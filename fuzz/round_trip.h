// What the fuzz targets require of every record that a reader gave them,
// whether it read the whole input or stopped at an error: its encoding is
// Size() bytes long, reads back without error into a record equal to it (up
// to what the encoding cannot carry, canonical.h), and is the encoding of
// what it reads back. A broken requirement aborts, which libFuzzer reports
// with the input.
#ifndef AMBREL_FUZZ_ROUND_TRIP_H_
#define AMBREL_FUZZ_ROUND_TRIP_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "fuzz/canonical.h"
#include "platform/protort/fields.h"

namespace ambrel::fuzz {

[[noreturn]] inline void Fail(const char* target, const char* what) {
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

template <protort::Record R>
std::vector<uint8_t> Encode(const char* target, const R& r) {
  auto [bytes, err] = r.Marshal();
  if (err) Fail(target, "Marshal failed");
  if (bytes.size() != r.Size()) Fail(target, "Marshal wrote another length than Size");
  return std::move(bytes);
}

template <protort::Record R>
void ExpectRoundTrip(const char* target, const R& r) {
  const std::vector<uint8_t> bytes = Encode(target, r);
  R back;
  if (back.Unmarshal(bytes)) Fail(target, "the encoding of what was read does not read back");
  R expected;
  r.CopyTo(expected);
  Canonicalize(expected);
  if (!(back == expected)) Fail(target, "what the encoding reads back differs from what was read");
  if (Encode(target, back) != bytes)
    Fail(target, "the encoding is not stable through a round trip");
}

}  // namespace ambrel::fuzz

#endif  // AMBREL_FUZZ_ROUND_TRIP_H_
