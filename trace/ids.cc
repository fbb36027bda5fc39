/*
 * Turns identifiers, flags and span kinds into text and answers validity and sampling questions
 * about them. The JSON forms are built from the plain text forms, so a change to a String method
 * also changes the matching JSON.
 */
#include "trace/ids.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "platform/json/writer.h"
#include "platform/text/hex.h"

namespace ambrel::trace {

namespace {

bool AnyNonZero(std::span<const uint8_t> bytes) noexcept {
  return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
}

std::string JSONString(std::string_view s) {
  std::string out;
  json::AppendString(out, s);
  return out;
}

}  // namespace

bool TraceID::IsValid() const noexcept { return AnyNonZero(bytes); }
std::string TraceID::String() const { return text::HexEncode(bytes); }
std::string TraceID::MarshalJSON() const { return JSONString(String()); }

bool SpanID::IsValid() const noexcept { return AnyNonZero(bytes); }
std::string SpanID::String() const { return text::HexEncode(bytes); }
std::string SpanID::MarshalJSON() const { return JSONString(String()); }

bool TraceFlags::IsSampled() const noexcept { return (bits_ & FlagsSampled.bits()) != 0; }

TraceFlags TraceFlags::WithSampled(bool sampled) const noexcept {
  // Only this bit changes: 0x03 cleared gives 0x02, and 0xff cleared gives 0xfe. The bit
  // operations work on int, hence the cast back to one byte.
  const uint8_t bit = FlagsSampled.bits();
  return TraceFlags(static_cast<uint8_t>(sampled ? (bits_ | bit) : (bits_ & ~bit)));
}

std::string TraceFlags::String() const { return text::HexEncode(std::span(&bits_, 1)); }
std::string TraceFlags::MarshalJSON() const { return JSONString(String()); }

std::string String(SpanKind k) {
  static constexpr std::array<std::string_view, 6> kNames = {"unspecified", "internal", "server",
                                                             "client",      "producer", "consumer"};
  // A SpanKind can hold any int64_t value, so both bounds are checked before indexing; -1 and 6
  // both fall back to the first name.
  const auto v = static_cast<int64_t>(k);
  return std::string(v >= 0 && v < static_cast<int64_t>(kNames.size()) ? kNames[v] : kNames[0]);
}

}  // namespace ambrel::trace
