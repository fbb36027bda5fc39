/*
 * Checks hex encoding and both decoders, with most of the weight on faulty input: which character
 * is blamed, and how many bytes were decoded before it. A death test covers the size precondition,
 * which ends the process instead of returning an error.
 */
#include "platform/text/hex.h"

#include <gtest/gtest.h>

#include <array>

namespace ambrel::text {
namespace {

TEST(HexTest, Encode) {
  const std::array<uint8_t, 4> bytes{0x01, 0xab, 0x00, 0xff};
  EXPECT_EQ(HexEncode(bytes), "01ab00ff");
  EXPECT_EQ(HexEncode({}), "");
}

TEST(HexTest, DecodeInto) {
  struct Case {
    std::string_view src;
    // Counts whole pairs before the fault: "01g2" gives 1, since 'g' spoils the second pair.
    size_t written;
    std::vector<uint8_t> bytes;  // the first `written` bytes of dst
    std::string_view err;
  } cases[] = {
      {"", 0, {}, ""},
      {"01aB", 2, {0x01, 0xab}, ""},
      {"FFff", 2, {0xff, 0xff}, ""},
      {"01g2", 1, {0x01}, "invalid byte: U+0067 'g'"},
      {"0g", 0, {}, "invalid byte: U+0067 'g'"},
      {"abc", 1, {0xab}, "odd length hex string"},
      {"abz", 1, {0xab}, "invalid byte: U+007A 'z'"},  // the lone digit is checked first
      {"zz1", 0, {}, "invalid byte: U+007A 'z'"},
      {"a\n", 0, {}, "invalid byte: U+000A '\\n'"},
      {"\"a", 0, {}, "invalid byte: U+0022 '\"'"},
      {"\xe9", 0, {}, "invalid byte: U+00E9 '\xc3\xa9'"},
      {"\x80", 0, {}, "invalid byte: U+0080 '\\u0080'"},
  };
  for (const auto& c : cases) {
    // Eight bytes is more than any row decodes, so the size check cannot fire here.
    std::array<uint8_t, 8> dst{};
    auto [n, err] = HexDecodeInto(dst, c.src);
    EXPECT_EQ(n, c.written) << c.src;
    EXPECT_EQ(err.message(), c.err) << c.src;
    // Only the first n bytes are compared; the rest of dst is no part of the result.
    EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + static_cast<long>(n)), c.bytes)
        << c.src;
  }
}

TEST(HexTest, Decode) {
  auto [bytes, err] = HexDecode("00ff10");
  EXPECT_FALSE(err);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0xff, 0x10}));
  // The vector decoder keeps the good prefix on error, so both parts of the result are checked.
  auto [part, err2] = HexDecode("0102x3");
  EXPECT_EQ(part, (std::vector<uint8_t>{0x01, 0x02}));
  EXPECT_EQ(err2.message(), "invalid byte: U+0078 'x'");
}

TEST(HexDeathTest, DestinationTooSmall) {
  std::array<uint8_t, 1> dst{};
  // Four digits need two bytes and dst has one, so the check fails before anything is decoded.
  EXPECT_DEATH((void)HexDecodeInto(dst, "0102"), "destination too small");
}

}  // namespace
}  // namespace ambrel::text
