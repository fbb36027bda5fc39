/*
 * Turns bytes into lower-case hex digits and back. Decoding runs pair by pair into a buffer the
 * caller supplies and reports how far it got together with the error; the vector form allocates
 * that buffer, delegates, and trims it to the reported length.
 */
#include "platform/text/hex.h"

#include "platform/errors/check.h"
#include "platform/text/quote.h"

namespace ambrel::text {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// The value of hex digit c, or -1.
int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Error InvalidByte(char c) {
  // Unsigned first: where char is signed, a byte such as 0xE9 would be negative and index before
  // the digit table.
  const auto b = static_cast<unsigned char>(c);
  std::string message = "invalid byte: U+00";
  message += kUpperHexDigits[b >> 4];
  message += kUpperHexDigits[b & 0xF];
  message += ' ';
  // The byte is passed as a code point, so 0xE9 is shown as U+00E9, not as a broken UTF-8 byte.
  AppendQuotedRune(message, b);
  return errors::New(std::move(message));
}

const Error& ErrOddLength() {
  static const Error err = errors::New("odd length hex string");
  return err;
}

}  // namespace

std::string HexEncode(std::span<const uint8_t> bytes) {
  std::string out(bytes.size() * 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = kHexDigits[bytes[i] >> 4];
    out[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
  }
  return out;
}

Result<size_t> HexDecodeInto(std::span<uint8_t> dst, std::string_view src) {
  AMBREL_CHECK(dst.size() >= src.size() / 2, "HexDecodeInto: destination too small");
  size_t n = 0;
  // Stops before an unpaired last character, which is judged after the loop.
  for (; 2 * n + 1 < src.size(); ++n) {
    const int hi = HexValue(src[2 * n]);
    if (hi < 0) return {n, InvalidByte(src[2 * n])};
    const int lo = HexValue(src[2 * n + 1]);
    if (lo < 0) return {n, InvalidByte(src[2 * n + 1])};
    dst[n] = static_cast<uint8_t>(hi << 4 | lo);
  }
  // A bad last character wins over the odd length: "abz" reports 'z', "abc" the length.
  if (src.size() % 2 == 1) {
    const char last = src.back();
    if (HexValue(last) < 0) return {n, InvalidByte(last)};
    return {n, ErrOddLength()};
  }
  return n;
}

Result<std::vector<uint8_t>> HexDecode(std::string_view src) {
  std::vector<uint8_t> out(src.size() / 2);
  auto [n, err] = HexDecodeInto(out, src);
  // Drops the zero bytes after the fault: "0102x3" starts with three bytes and keeps two.
  out.resize(n);
  return {std::move(out), std::move(err)};
}

}  // namespace ambrel::text
