// What the two identifier types share: the fixed-size byte identifier with
// its hexadecimal text, JSON and binary forms.
//
// An identifier whose bytes are all zero is empty: the zero value, meaning
// that no identifier is set.
#ifndef AMBREL_MODEL_INTERNAL_DATA_BYTESID_H_
#define AMBREL_MODEL_INTERNAL_DATA_BYTESID_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/errors/error.h"
#include "platform/text/hex.h"

namespace ambrel::data {

// The quoted lower-case hexadecimal text of `id`: 2n + 2 characters; `""`
// for no bytes.
Result<std::string> marshalJSON(std::span<const uint8_t> id);

// Decodes the JSON text `src` (the raw value as the JSON reader found it)
// into `dst`, which the caller has zeroed:
//   - one pair of enclosing double quotes is dropped (nothing is unescaped);
//   - nothing left: success, `dst` stays empty;
//   - a remaining length whose half (rounded down) is not dst.size():
//     "invalid length for ID";
//   - otherwise the digits (either case) are decoded two per byte; a bad
//     digit or an odd count gives "cannot unmarshal ID from string '<text>':
//     <hex error>", the hex error kept as the cause, and the bytes decoded
//     before the fault stay in `dst`.
Error unmarshalJSON(std::span<uint8_t> dst, std::string_view src);

// Copies `src` to the start of `dst`: src.size() and no error, or 0 and
// "buffer is too short" (nothing written) when `dst` is shorter.
Result<size_t> marshalBytes(std::span<uint8_t> dst, std::span<const uint8_t> src);

namespace internal {

// An identifier of N bytes; `SizeError` gives the error of a binary form of
// the wrong length.
template <size_t N, const Error& (*SizeError)()>
class BytesID {
 public:
  static constexpr size_t kLength = N;

  constexpr BytesID() = default;
  constexpr explicit BytesID(const std::array<uint8_t, N>& bytes) : id_(bytes) {}

  // A copy of the bytes.
  constexpr std::array<uint8_t, N> Bytes() const { return id_; }

  constexpr bool IsEmpty() const { return id_ == std::array<uint8_t, N>{}; }

  // The empty text for an empty identifier; else 2N lower-case hex digits.
  std::string HexString() const { return IsEmpty() ? std::string() : text::HexEncode(id_); }

  constexpr bool Equal(const BytesID& other) const { return id_ == other.id_; }
  friend constexpr bool operator==(const BytesID&, const BytesID&) = default;

  // The binary form's length: 0 for an empty identifier, else N.
  constexpr int Size() const { return IsEmpty() ? 0 : static_cast<int>(N); }

  // Writes the binary form to the start of `buf`: nothing (and 0) for an
  // empty identifier, whatever buf's length; else N bytes, or 0 and "buffer
  // is too short" when `buf` is shorter (nothing written).
  Result<size_t> MarshalTo(std::span<uint8_t> buf) const {
    if (IsEmpty()) return size_t{0};
    return marshalBytes(buf, id_);
  }

  // Sets the identifier from its binary form: no bytes clear it, N bytes set
  // it; any other length gives SizeError() and leaves it unchanged.
  Error Unmarshal(std::span<const uint8_t> data) {
    if (data.empty()) {
      id_ = {};
    } else if (data.size() == N) {
      std::copy(data.begin(), data.end(), id_.begin());
    } else {
      return SizeError();
    }
    return Error();
  }

  // The JSON form: `""` for an empty identifier, else the quoted hex text.
  Result<std::string> MarshalJSON() const {
    if (IsEmpty()) return std::string("\"\"");
    return marshalJSON(id_);
  }

  // Clears the identifier, then decodes the JSON form (see unmarshalJSON).
  Error UnmarshalJSON(std::string_view data) {
    id_ = {};
    return unmarshalJSON(id_, data);
  }

 private:
  std::array<uint8_t, N> id_{};
};

}  // namespace internal

}  // namespace ambrel::data

#endif  // AMBREL_MODEL_INTERNAL_DATA_BYTESID_H_
