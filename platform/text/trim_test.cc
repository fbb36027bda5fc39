/*
 * Checks trimming and case folding against literal byte strings, with the non-ASCII cases spelled
 * as escaped UTF-8 so that their bytes are visible.
 */
#include "platform/text/trim.h"

#include <gtest/gtest.h>

namespace ambrel::text {
namespace {

TEST(TrimTest, TrimSpace) {
  struct Case {
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {"  a b  ", "a b"},
      {"\xc2\x85\xc2\xa0x\xe1\x9a\x80", "x"},                      // U+0085, U+00A0, U+1680
      {"\xe2\x80\x80\xe2\x80\x8ax\xe2\x80\xa8\xe2\x80\xa9", "x"},  // U+2000, U+200A, U+2028, U+2029
      {"\xe2\x80\xaf\xe2\x81\x9fx\xe3\x80\x80", "x"},              // U+202F, U+205F, U+3000
      {"\xe2\x80\x8bx", "\xe2\x80\x8bx"},                          // U+200B is not white space
      {"\xa0x\xa0", "\xa0x\xa0"},                                  // bare bytes, not U+00A0
      {" \xc2", "\xc2"},
  };
  // The input " \xc2" shows the rule for broken UTF-8: the leading space goes, then the truncated
  // byte stops both loops and stays in the result.
  for (const auto& c : cases) {
    EXPECT_EQ(TrimSpace(c.in), c.want) << c.in;
  }
}

TEST(TrimTest, TrimRight) {
  struct Case {
    std::string_view in;
    std::string_view cutset;
    std::string_view want;
  } cases[] = {
      {"", " \t\n", ""},
      {" \t\n", " \t\n", ""},
      {" a\t b \n\t\n", " \t\n", " a\t b"},
      {"a\r\n", " \t\n", "a\r"},
      {"a\xc2\xa0\n", " \t\n", "a\xc2\xa0"},
      {"a\n", "", "a\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimRight(c.in, c.cutset), c.want) << c.in;
  }
  // Equal characters would not reveal a copy, so the data pointers are compared.
  const std::string_view text = "ab \n";
  EXPECT_EQ(TrimRight(text, " \n").data(), text.data());
}

TEST(TrimTest, ToLowerASCII) {
  // The bytes C3 89 (U+00C9) lie outside A..Z and come through unchanged.
  EXPECT_EQ(ToLowerASCII("DeTaiLed-9_\xc3\x89"), "detailed-9_\xc3\x89");
}

}  // namespace
}  // namespace ambrel::text
