/*
 * Converts bytes to padded base64 and back, three bytes to four characters at a time. Encoding
 * packs a group into 24 bits and looks up each 6-bit slice in kAlphabet; decoding uses the reverse
 * table, built from the same alphabet at compile time, and refuses bad input with an error that
 * names an offset.
 */
#include "platform/text/base64.h"

#include <array>

#include "platform/text/numbers.h"

namespace ambrel::text {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Lies outside the 6-bit values 0 to 63, so it cannot be mistaken for data; '=' also maps to it.
constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> MakeDecodeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
  return table;
}

constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

Error IllegalAt(size_t offset) {
  std::string message = "illegal base64 data at input byte ";
  AppendUint(message, offset);
  return errors::New(std::move(message));
}

uint8_t Value(std::string_view s, size_t i) noexcept {
  return kDecode[static_cast<unsigned char>(s[i])];
}

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 0x3F];
    out += kAlphabet[(v >> 6) & 0x3F];
    out += kAlphabet[v & 0x3F];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes are left; the missing low bits stay zero and '=' fills the unused places.
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 0x3F];
    out += rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

Result<std::vector<uint8_t>> Base64Decode(std::string_view src) {
  std::vector<uint8_t> out;
  out.reserve(src.size() / 4 * 3);
  for (size_t i = 0; i < src.size(); i += 4) {
    if (src.size() - i < 4) return IllegalAt(i);
    const bool last = src.size() - i == 4;
    uint8_t v[4];
    int data = 4;  // characters of this group that carry data
    for (int k = 0; k < 4; ++k) {
      const size_t at = i + static_cast<size_t>(k);
      v[k] = Value(src, at);
      if (v[k] != kInvalid) {
        if (data < 4) return IllegalAt(at);  // data after padding
        continue;
      }
      // Padding may fill only the last one or two places of the last group.
      if (src[at] != '=' || !last || k < 2) return IllegalAt(at);
      // Only the first '=' sets the count: "Zg==" leaves data at 2.
      if (data == 4) data = k;
      v[k] = 0;
    }
    const uint32_t bits = uint32_t{v[0]} << 18 | uint32_t{v[1]} << 12 | uint32_t{v[2]} << 6 | v[3];
    // For "Zg==" the values 25 and 32 give bits 0x660000, so the one byte is 0x66, 'f'.
    out.push_back(static_cast<uint8_t>(bits >> 16));
    if (data >= 3) out.push_back(static_cast<uint8_t>(bits >> 8));
    if (data == 4) out.push_back(static_cast<uint8_t>(bits));
  }
  return out;
}

}  // namespace ambrel::text
