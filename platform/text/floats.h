// Decimal text of 64-bit floats.
//
// FormatFloat(v, fmt, prec) with fmt:
//   'f'  positional, no exponent;
//   'e'  d.ddde±XX, the exponent with a sign and at least two digits;
//   'g'  'e' when the decimal exponent X is < -4 or >= P, else positional; with
//        prec -1, P is 6 (1e+06, 123456, 0.0001, 1e-05).
// prec -1 gives the fewest digits that read back as the same double
// (1e23 'f' is "100000000000000000000000", 1e-7 'f' is "0.0000001", 1.0 is "1").
// prec >= 0 gives the printf forms %.*f, %.*e and %.*g, correctly rounded.
// NaN is "NaN" and the infinities are "+Inf" and "-Inf" in every format.
// A negative number, negative zero included, starts with '-'.
#ifndef AMBREL_PLATFORM_TEXT_FLOATS_H_
#define AMBREL_PLATFORM_TEXT_FLOATS_H_

#include <string>
#include <string_view>

namespace ambrel::text {

std::string FormatFloat(double v, char fmt, int prec);
void AppendFloat(std::string& out, double v, char fmt, int prec);

// The shortest decimal digits of a finite double's magnitude: |v| is
// d[0].d[1]...d[count-1] × 10^exponent, with no leading or trailing zero digit
// (zero is the one digit "0" with exponent 0).
struct ShortestDecimal {
  char digits[17];
  int count;
  int exponent;
  std::string_view view() const noexcept { return {digits, static_cast<size_t>(count)}; }
};

// Precondition: v is finite.
ShortestDecimal Shortest(double v) noexcept;

// Lays out digits d (no sign) with the decimal exponent of the first digit:
// positional, with a point only when a digit falls after it (d "15", exponent 1
// gives "15"; exponent -2 gives "0.015"; d "1", exponent 3 gives "1000").
void AppendPositional(std::string& out, std::string_view digits, int exponent);

// Lays out digits d in exponent form: d[0], then '.' and the other digits when
// there are any, 'e', the exponent's sign and at least `min_exponent_digits`
// digits ("1.5e-07" with 2, "1.5e-7" with 1).
void AppendExponential(std::string& out, std::string_view digits, int exponent,
                       int min_exponent_digits);

}  // namespace ambrel::text

#endif  // AMBREL_PLATFORM_TEXT_FLOATS_H_
