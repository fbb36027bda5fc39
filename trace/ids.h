// The identity parts of a span: trace and span identifiers, trace flags and
// the span kind.
//
// Unlike the data model's identifiers, an all-zero identifier here is written
// as zeros, not as the empty text.
#ifndef AMBREL_TRACE_IDS_H_
#define AMBREL_TRACE_IDS_H_

#include <array>
#include <cstdint>
#include <string>

namespace ambrel::trace {

// A 16-byte trace identifier; valid when not all zero.
struct TraceID {
  std::array<uint8_t, 16> bytes{};

  bool IsValid() const noexcept;
  // 32 lower-case hex digits, the first byte first.
  std::string String() const;
  // The `String` as a JSON string.
  std::string MarshalJSON() const;

  friend bool operator==(const TraceID&, const TraceID&) = default;
};

// An 8-byte span identifier; valid when not all zero.
struct SpanID {
  std::array<uint8_t, 8> bytes{};

  bool IsValid() const noexcept;
  // 16 lower-case hex digits, the first byte first.
  std::string String() const;
  // The `String` as a JSON string.
  std::string MarshalJSON() const;

  friend bool operator==(const SpanID&, const SpanID&) = default;
};

// The flags of a trace. Bit 0x01 says that the trace is sampled; the other
// bits are carried unchanged.
class TraceFlags {
 public:
  constexpr TraceFlags() noexcept = default;
  constexpr explicit TraceFlags(uint8_t bits) noexcept : bits_(bits) {}

  constexpr uint8_t bits() const noexcept { return bits_; }

  bool IsSampled() const noexcept;
  // These flags with the sampled bit set or cleared.
  TraceFlags WithSampled(bool sampled) const noexcept;
  // Two lower-case hex digits ("01").
  std::string String() const;
  // The `String` as a JSON string.
  std::string MarshalJSON() const;

  friend bool operator==(TraceFlags, TraceFlags) = default;

 private:
  uint8_t bits_ = 0;
};

inline constexpr TraceFlags FlagsSampled{0x01};

// The role of a span.
enum class SpanKind : int64_t {};

inline constexpr SpanKind SpanKindUnspecified{0};
inline constexpr SpanKind SpanKindInternal{1};
inline constexpr SpanKind SpanKindServer{2};
inline constexpr SpanKind SpanKindClient{3};
inline constexpr SpanKind SpanKindProducer{4};
inline constexpr SpanKind SpanKindConsumer{5};

// "unspecified", "internal", "server", "client", "producer", "consumer"; any
// other value gives "unspecified".
std::string String(SpanKind k);

}  // namespace ambrel::trace

#endif  // AMBREL_TRACE_IDS_H_
