/*
 * Checks integer formatting and parsing at the edges of the 64-bit types. The parser tables place
 * the last accepted value beside the first rejected one, and compare both value and message, since
 * a failed parse must also yield 0. Death tests cover a bit width outside the allowed range.
 */
#include "platform/text/numbers.h"

#include <gtest/gtest.h>

namespace ambrel::text {
namespace {

TEST(NumbersTest, Format) {
  EXPECT_EQ(FormatInt(0), "0");
  EXPECT_EQ(FormatInt(-5), "-5");
  // The minimum has no positive counterpart in int64_t, so formatting by negating first would
  // overflow.
  EXPECT_EQ(FormatInt(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(FormatUint(UINT64_MAX), "18446744073709551615");
  std::string out = "n=";
  AppendInt(out, 42);
  AppendUint(out, 7);
  // Both calls add to the same string: "42" and then "7" after the prefix.
  EXPECT_EQ(out, "n=427");
}

TEST(NumbersTest, ParseInt) {
  struct Case {
    std::string_view in;
    // 0 in the failing rows too: no partly parsed number may leak out.
    int64_t want;
    // The quoted input includes its sign, and a newline in it shows up as \n.
    std::string_view err;
  } cases[] = {
      {"0", 0, ""},
      {"+17", 17, ""},
      {"-0042", -42, ""},
      {"9223372036854775807", INT64_MAX, ""},
      {"-9223372036854775808", INT64_MIN, ""},
      {"9223372036854775808", 0, R"(parsing "9223372036854775808": value out of range)"},
      {"-9223372036854775809", 0, R"(parsing "-9223372036854775809": value out of range)"},
      {"99999999999999999999999", 0, R"(parsing "99999999999999999999999": value out of range)"},
      {"", 0, R"(parsing "": invalid syntax)"},
      {"-", 0, R"(parsing "-": invalid syntax)"},
      {" 1", 0, R"(parsing " 1": invalid syntax)"},
      {"1.0", 0, R"(parsing "1.0": invalid syntax)"},
      {"0x10", 0, R"(parsing "0x10": invalid syntax)"},
      {"--1", 0, R"(parsing "--1": invalid syntax)"},
      {"1\n", 0, R"(parsing "1\n": invalid syntax)"},
  };
  for (const auto& c : cases) {
    // Leading zeros are plain digits, so "-0042" is -42 and not octal, while "0x10" stops being a
    // number at the 'x'.
    auto [v, err] = ParseInt(c.in);
    EXPECT_EQ(v, c.want) << c.in;
    EXPECT_EQ(err.message(), c.err) << c.in;
  }
}

TEST(NumbersTest, ParseUint) {
  struct Case {
    std::string_view in;
    // Sets the limit: 1 bit accepts "1" and rejects "2", 32 bits accept up to 4294967295.
    int bits;
    uint64_t want;
    std::string_view err;
  } cases[] = {
      {"18446744073709551615", 64, UINT64_MAX, ""},
      {"18446744073709551616", 64, 0, R"(parsing "18446744073709551616": value out of range)"},
      {"4294967295", 32, 4294967295u, ""},
      {"4294967296", 32, 0, R"(parsing "4294967296": value out of range)"},
      {"1", 1, 1, ""},
      {"2", 1, 0, R"(parsing "2": value out of range)"},
      {"+1", 32, 0, R"(parsing "+1": invalid syntax)"},
      {"-1", 32, 0, R"(parsing "-1": invalid syntax)"},
      {"1e0", 32, 0, R"(parsing "1e0": invalid syntax)"},
      {"99999999999999999999x", 64, 0, R"(parsing "99999999999999999999x": invalid syntax)"},
      {"", 64, 0, R"(parsing "": invalid syntax)"},
  };
  for (const auto& c : cases) {
    // A value too large that also ends in 'x' must report invalid syntax, which shows that the
    // digits are checked before the range.
    auto [v, err] = ParseUint(c.in, c.bits);
    EXPECT_EQ(v, c.want) << c.in;
    EXPECT_EQ(err.message(), c.err) << c.in;
  }
}

TEST(NumbersDeathTest, ParseUintBits) {
  // 0 and 65 lie just outside 1..64. A bad width is a caller's error, so the process ends instead
  // of returning a result.
  EXPECT_DEATH((void)ParseUint("1", 0), "bits");
  EXPECT_DEATH((void)ParseUint("1", 65), "bits");
}

}  // namespace
}  // namespace ambrel::text
