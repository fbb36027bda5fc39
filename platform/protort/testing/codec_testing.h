// Test helpers of the binary codec: byte lists written as hexadecimal text,
// and a record's encoding in that form.
#ifndef AMBREL_PLATFORM_PROTORT_TESTING_CODEC_TESTING_H_
#define AMBREL_PLATFORM_PROTORT_TESTING_CODEC_TESTING_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::protort::test {

// The bytes of hexadecimal text whose pairs of digits may be separated by
// blanks: Hex("0a 01 6b"). A character that is not a digit or a blank aborts.
inline std::vector<uint8_t> Hex(std::string_view text) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    __builtin_trap();
  };
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    if (i + 1 >= text.size()) __builtin_trap();
    out.push_back(static_cast<uint8_t>(digit(text[i]) * 16 + digit(text[i + 1])));
    ++i;
  }
  return out;
}

// Lower-case hexadecimal text of bytes, pairs separated by blanks.
inline std::string ToHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The hexadecimal text of r's encoding; expects Marshal to succeed with
// exactly Size bytes.
template <class R>
std::string Encoded(const R& r) {
  auto [bytes, err] = r.Marshal();
  EXPECT_FALSE(err);
  EXPECT_EQ(bytes.size(), r.Size());
  return ToHex(bytes);
}

}  // namespace ambrel::protort::test

#endif  // AMBREL_PLATFORM_PROTORT_TESTING_CODEC_TESTING_H_
