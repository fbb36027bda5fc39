/*
 * Checks float formatting through a table of exact texts, through appends to a string that already
 * has content, through a read-back of pseudo-random doubles, and through direct calls to the digit
 * and layout helpers. The table pins chosen spellings, signed zero and the non-finite values among
 * them, while the read-back run reaches bit patterns nobody would list by hand. The layout test
 * passes digits and exponents as literals, so a failure there points at the layout and not at the
 * digit search.
 */
#include "platform/text/floats.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

namespace ambrel::text {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FloatsTest, Table) {
  struct Case {
    double v;
    char fmt;
    // -1 asks for the fewest digits, while 0 is a real precision: 2.5 with 'f' and 0 gives "2",
    // the tie going to the even digit.
    int prec;
    // An owning string, because some rows build their text at run time, such as "0.", 323 zeros
    // and "5" for 5e-324.
    std::string want;
  } cases[] = {
      // Shortest positional: never an exponent, never the exact binary expansion.
      {1e23, 'f', -1, "100000000000000000000000"},
      {1e21, 'f', -1, "1" + std::string(21, '0')},
      {1e-7, 'f', -1, "0.0000001"},
      {5e-324, 'f', -1, "0." + std::string(323, '0') + "5"},
      {1.7976931348623157e308, 'f', -1, "17976931348623157" + std::string(292, '0')},
      {-0.0, 'f', -1, "-0"},
      {0.0, 'f', -1, "0"},
      {1.0, 'f', -1, "1"},
      {0.1, 'f', -1, "0.1"},
      {0.1 + 0.2, 'f', -1, "0.30000000000000004"},
      {-123.456, 'f', -1, "-123.456"},
      // Shortest exponent form.
      {2.5, 'e', -1, "2.5e+00"},
      {1e6, 'e', -1, "1e+06"},
      {1.5e-7, 'e', -1, "1.5e-07"},
      {1e100, 'e', -1, "1e+100"},
      {0.0, 'e', -1, "0e+00"},
      {5e-324, 'e', -1, "5e-324"},
      {-1.25e-300, 'e', -1, "-1.25e-300"},
      // Shortest general form: exponent when X < -4 or X >= 6.
      {1e6, 'g', -1, "1e+06"},
      {123456, 'g', -1, "123456"},
      {1234567, 'g', -1, "1.234567e+06"},
      {100000, 'g', -1, "100000"},
      {0.0001, 'g', -1, "0.0001"},
      {0.00001, 'g', -1, "1e-05"},
      {0.00001234, 'g', -1, "1.234e-05"},
      {1.5, 'g', -1, "1.5"},
      {-0.0, 'g', -1, "-0"},
      {1e21, 'g', -1, "1e+21"},
      // With a precision: the printf forms, correctly rounded.
      {3.14159, 'f', 2, "3.14"},
      {2.5, 'f', 0, "2"},
      {1.005, 'f', 2, "1.00"},
      {1.0, 'f', 6, "1.000000"},
      {1e23, 'f', 6, "99999999999999991611392.000000"},
      {0.1, 'f', 20, "0.10000000000000000555"},
      {-0.0, 'f', 2, "-0.00"},
      {1234.5678, 'e', 3, "1.235e+03"},
      {0.0, 'e', 2, "0.00e+00"},
      {1e-7, 'e', 0, "1e-07"},
      {100, 'g', 3, "100"},
      {1e5, 'g', 3, "1e+05"},
      {0.0001234, 'g', 3, "0.000123"},
      {123456789, 'g', 4, "1.235e+08"},
      {0.5, 'g', 0, "0.5"},
      {1.0, 'g', 6, "1"},
      {1e6, 'g', 6, "1e+06"},
      {123456, 'g', 6, "123456"},
      // Not finite, in every format.
      {kNaN, 'f', -1, "NaN"},
      {kNaN, 'g', 3, "NaN"},
      {kInf, 'e', -1, "+Inf"},
      {kInf, 'f', 2, "+Inf"},
      {-kInf, 'g', -1, "-Inf"},
  };
  for (const auto& c : cases) {
    // Comparing text tells -0.0 from 0.0, which are equal as doubles.
    EXPECT_EQ(FormatFloat(c.v, c.fmt, c.prec), c.want) << c.v << " " << c.fmt << " " << c.prec;
  }
}

TEST(FloatsTest, AppendKeepsPrefix) {
  std::string out = "v=";
  AppendFloat(out, 1.5, 'g', -1);
  AppendFloat(out, 250, 'f', 1);
  // "1.5" and "250.0" meet with nothing between them: separators are the caller's job.
  EXPECT_EQ(out, "v=1.5250.0");
}

TEST(FloatsTest, ShortestReadsBack) {
  // The fixed seed gives the same bit patterns on each run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const double v = std::bit_cast<double>(rng());
    // Raw bits with all exponent bits set are NaN or an infinity, about one pattern in 2048; their
    // text is not digits to read back.
    if (!std::isfinite(v)) continue;
    for (char fmt : {'f', 'e', 'g'}) {
      const std::string s = FormatFloat(v, fmt, -1);
      const double back = std::strtod(s.c_str(), nullptr);
      // Bits are compared, not values, so that a lost sign on zero would also fail.
      ASSERT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v)) << s;
    }
  }
}

TEST(FloatsTest, ShortestDigits) {
  // The sign is dropped: the magnitude is 1.25 × 10^-300, hence digits "125" and exponent -300.
  const ShortestDecimal d = Shortest(-1.25e-300);
  EXPECT_EQ(d.view(), "125");
  EXPECT_EQ(d.exponent, -300);
  const ShortestDecimal zero = Shortest(0.0);
  EXPECT_EQ(zero.view(), "0");
  EXPECT_EQ(zero.exponent, 0);
}

TEST(FloatsTest, Layouts) {
  std::string out;
  AppendPositional(out, "15", 1);
  out += ' ';
  AppendPositional(out, "15", -2);
  out += ' ';
  AppendPositional(out, "1", 3);
  out += ' ';
  // The last argument is a minimum width: 1 leaves "e-7" unpadded, and 21 already fills the 2
  // asked for below.
  AppendExponential(out, "15", -7, 1);
  out += ' ';
  AppendExponential(out, "1", 21, 2);
  EXPECT_EQ(out, "15 0.015 1000 1.5e-7 1e+21");
}

}  // namespace
}  // namespace ambrel::text
