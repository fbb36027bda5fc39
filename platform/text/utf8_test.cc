/*
 * Checks strict decoding from the front and the back, encoding, and the printable test, mostly at
 * the edges of the accepted ranges.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

namespace ambrel::text {
namespace {

TEST(Utf8Test, DecodeRune) {
  struct Case {
    std::string_view in;
    char32_t value;
    int size;
  } cases[] = {
      {"a", 'a', 1},
      {"\xc3\xa9", 0xE9, 2},
      {"\xe2\x82\xac", 0x20AC, 3},
      {"\xf0\x9f\x98\x80", 0x1F600, 4},
      {"\xef\xbf\xbd", 0xFFFD, 3},  // a real U+FFFD is valid
      {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
      {"\xc3", kRuneError, 1},              // truncated
      {"\xc0\xaf", kRuneError, 1},          // overlong '/'
      {"\xe0\x80\xaf", kRuneError, 1},      // overlong
      {"\xed\xa0\x80", kRuneError, 1},      // surrogate U+D800
      {"\xf4\x90\x80\x80", kRuneError, 1},  // above U+10FFFF
      {"\x80", kRuneError, 1},              // lone continuation
      {"\xff", kRuneError, 1},
  };
  for (const auto& c : cases) {
    const Rune r = DecodeRune(c.in, 0);
    EXPECT_EQ(r.value, c.value) << c.in;
    EXPECT_EQ(r.size, c.size) << c.in;
  }
  // The value alone cannot tell a real U+FFFD from a failure. Both decode to 0xFFFD, but the real
  // one takes 3 bytes and a failure counts as 1.
  EXPECT_FALSE(DecodeRune("\xef\xbf\xbd", 0).invalid());
  EXPECT_TRUE(DecodeRune("\xff", 0).invalid());
}

TEST(Utf8Test, DecodeLastRune) {
  EXPECT_EQ(DecodeLastRune("ab").value, U'b');
  EXPECT_EQ(DecodeLastRune("a\xe2\x82\xac").value, 0x20AC);
  EXPECT_EQ(DecodeLastRune("a\xe2\x82\xac").size, 3);
  // The step back stops at 'a', which decodes to 1 byte and does not reach the end at 3.
  EXPECT_TRUE(DecodeLastRune("a\x82\xac").invalid());         // continuation bytes only
  // The sequence found at index 0 ends at 3, one byte short of the end.
  EXPECT_TRUE(DecodeLastRune("\xe2\x82\xac\xac").invalid());  // one continuation too many
  // The step back covers at most 4 bytes, so it stops at index 1, still on a continuation byte.
  EXPECT_TRUE(DecodeLastRune("\x80\x80\x80\x80\x80").invalid());
}

TEST(Utf8Test, AppendRuneRoundTrips) {
  // One code point for each encoded length from 1 to 4 bytes, and the highest valid one.
  for (char32_t r : {U'a', U'\u00e9', U'\u20ac', U'\U0001F600', char32_t{0x10FFFF}}) {
    std::string s;
    AppendRune(s, r);
    const Rune back = DecodeRune(s, 0);
    EXPECT_EQ(back.value, r);
    EXPECT_EQ(static_cast<size_t>(back.size), s.size());
  }
  std::string s;
  AppendRune(s, 0xD800);
  AppendRune(s, 0x110000);
  EXPECT_EQ(s, "\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(Utf8Test, IsPrint) {
  // U+00A1 directly follows a range that is not printed, and U+FFFD lies in the gap between 0xFFFB
  // and 0xFFFE.
  for (char32_t r : {U' ', U'~', U'\u00e9', U'\u00a1', U'\u4e16', U'\U0001F600', U'\ufffd'}) {
    EXPECT_TRUE(IsPrint(r)) << static_cast<uint32_t>(r);
  }
  for (char32_t r : {char32_t{0}, char32_t{0x1F}, char32_t{0x7F}, char32_t{0x85}, char32_t{0xA0},
                     char32_t{0xAD}, char32_t{0x2000}, char32_t{0x200B}, char32_t{0x2028},
                     char32_t{0x202F}, char32_t{0x3000}, char32_t{0xFEFF}, char32_t{0xFFFE},
                     char32_t{0xE000}, char32_t{0xE0001}, char32_t{0x10FFFF}}) {
    EXPECT_FALSE(IsPrint(r)) << static_cast<uint32_t>(r);
  }
}

}  // namespace
}  // namespace ambrel::text
