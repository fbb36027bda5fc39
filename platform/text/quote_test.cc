#include "platform/text/quote.h"

#include <gtest/gtest.h>

namespace ambrel::text {
namespace {

TEST(QuoteTest, Table) {
  struct Case {
    // The row holding a NUL passes its length, 4, because a view made from a plain literal ends at
    // the first NUL.
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"", R"("")"},
      {"abc", R"("abc")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string_view("\x00\x01\x1f\x7f", 4), R"("\x00\x01\x1f\x7f")"},
      {"caf\xc3\xa9 \xe4\xb8\x96 \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe4\xb8\x96 \xf0\x9f\x98\x80\""},
      {"\xff\xfe", R"("\xff\xfe")"},
      {"a\xc3", R"("a\xc3")"},                // truncated sequence
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // surrogate: each byte escaped
      {"\xc2\x85", R"("\u0085")"},            // C1 control
      {"\xc2\xa0", R"("\u00a0")"},            // no-break space
      {"\xe2\x80\x8b", R"("\u200b")"},        // zero-width space
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      {"\xef\xbb\xbf", R"("\ufeff")"},
      {"\xef\xbf\xbf", R"("\uffff")"},
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},  // a real U+FFFD is printable
      {"'", R"("'")"},
  };
  for (const auto& c : cases) {
    // Labels a failure with the expected text, since the input may hold unprintable bytes.
    EXPECT_EQ(Quote(c.in), c.want) << c.want;
  }
}

TEST(QuoteTest, AppendKeepsPrefix) {
  std::string out = "x=";
  AppendQuoted(out, "y");
  // The text before the opening quote must be left alone.
  EXPECT_EQ(out, R"(x="y")");
}

TEST(QuoteTest, Rune) {
  struct Case {
    char32_t in;
    // Only the single quote is escaped here; a double quote stands as it is, the reverse of the
    // string form.
    std::string_view want;
  } cases[] = {
      {U'g', "'g'"},        {U'\'', R"('\'')"},    {U'"', R"('"')"},
      {U'\\', R"('\\')"},   {U'\n', R"('\n')"},    {0x00, R"('\x00')"},
      {0xE9, "'\xc3\xa9'"}, {0x80, R"('\u0080')"}, {0xD800, "'\xef\xbf\xbd'"},
  };
  for (const auto& c : cases) {
    // A fresh string for each row, because the call appends.
    std::string out;
    AppendQuotedRune(out, c.in);
    EXPECT_EQ(out, c.want);
  }
}

}  // namespace
}  // namespace ambrel::text
