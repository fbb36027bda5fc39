/*
 * Checks the encoder and decoder against fixed pairs, then the offset in each decoding error and
 * the handling of unused bits.
 */
#include "platform/text/base64.h"

#include <gtest/gtest.h>

namespace ambrel::text {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The lengths 0 to 6 cover each padding case, and the last pair reaches the values 62 and 63, '+'
// and '/'.
TEST(Base64Test, RoundTrip) {
  struct Case {
    std::string_view plain;
    std::string_view encoded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff\xfe", "+//+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(Bytes(c.plain)), c.encoded);
    auto [bytes, err] = Base64Decode(c.encoded);
    EXPECT_FALSE(err) << c.encoded;
    EXPECT_EQ(bytes, Bytes(c.plain)) << c.encoded;
  }
}

TEST(Base64Test, DecodeErrors) {
  struct Case {
    std::string_view in;
    std::string_view err;
  } cases[] = {
      {"Zg", "illegal base64 data at input byte 0"},  // padding missing
      {"Zm9vYg", "illegal base64 data at input byte 4"},
      {"Zm8", "illegal base64 data at input byte 0"},
      {"Zm9v!A==", "illegal base64 data at input byte 4"},
      {"-_8=", "illegal base64 data at input byte 0"},      // URL-safe alphabet
      {"Zg==Zg==", "illegal base64 data at input byte 2"},  // padding before the end
      {"Zg=A", "illegal base64 data at input byte 3"},
      {"Z===", "illegal base64 data at input byte 1"},
      {"====", "illegal base64 data at input byte 0"},
      {"Zm9v\nYmFy", "illegal base64 data at input byte 4"},
      {"Zm 9v", "illegal base64 data at input byte 2"},
  };
  // An incomplete last group is reported at its start, so "Zm9vYg" gives 4, while a bad character
  // gives its own position: "Zg=A" gives 3, the data after the padding.
  for (const auto& c : cases) {
    auto [bytes, err] = Base64Decode(c.in);
    EXPECT_EQ(err.message(), c.err) << c.in;
    EXPECT_TRUE(bytes.empty()) << c.in;
  }
}

TEST(Base64Test, PadBitsIgnored) {
  // 'h' is 33 where the canonical 'g' is 32; the extra bit falls below the first byte, so both
  // decode to 'f'.
  auto [bytes, err] = Base64Decode("Zh==");
  EXPECT_FALSE(err);
  EXPECT_EQ(bytes, Bytes("f"));
}

}  // namespace
}  // namespace ambrel::text
