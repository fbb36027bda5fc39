/*
 * Formats doubles as text. AppendFloat writes non-finite values by name, passes a given precision
 * straight to std::to_chars, and for precision -1 takes the shortest digits from Shortest and lays
 * them out with AppendPositional or AppendExponential. These two write no sign for the number,
 * since Shortest works on the absolute value.
 */
#include "platform/text/floats.h"

#include <charconv>
#include <cmath>

#include "platform/errors/check.h"

namespace ambrel::text {

namespace {

void AppendSpecial(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
  } else {
    out += v > 0 ? "+Inf" : "-Inf";
  }
}

std::chars_format CharsFormat(char fmt) {
  switch (fmt) {
    case 'f':
      return std::chars_format::fixed;
    case 'e':
      return std::chars_format::scientific;
    default:
      return std::chars_format::general;
  }
}

// printf-style %.*f / %.*e / %.*g, which std::to_chars produces exactly.
void AppendWithPrecision(std::string& out, double v, char fmt, int prec) {
  // Sign, 309 integer digits, point, prec fraction digits; or an exponent form,
  // which is shorter.
  const size_t room = 1 + 309 + 1 + static_cast<size_t>(prec) + 8;
  // The text is written in place behind what out already holds, then cut to its real end.
  const size_t old = out.size();
  out.resize(old + room);
  char* first = out.data() + old;
  const auto [end, ec] = std::to_chars(first, first + room, v, CharsFormat(fmt), prec);
  AMBREL_CHECK(ec == std::errc(), "AppendFloat: buffer too small");
  out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace

// The value must be finite: the loop below scans for the 'e', which the texts for infinity and NaN
// lack. For 0.0015 the text is 1.5e-03, giving digits 15 and exponent -3.
ShortestDecimal Shortest(double v) noexcept {
  // The shortest scientific form: "d[.ddd]e±XX[X]".
  char buf[32];
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  (void)ec;  // 32 bytes hold every shortest form
  ShortestDecimal d{};
  const char* p = buf;
  d.digits[d.count++] = *p++;
  if (*p == '.') {
    ++p;
    while (*p != 'e') d.digits[d.count++] = *p++;
  }
  ++p;  // 'e'
  const bool negative = *p == '-';
  ++p;  // sign
  int exponent = 0;
  for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  d.exponent = negative ? -exponent : exponent;
  return d;
}

void AppendPositional(std::string& out, std::string_view digits, int exponent) {
  const auto count = static_cast<int>(digits.size());
  if (exponent < 0) {
    out += "0.";
    // Digits 15 with exponent -3 get two zeros here: 0.0015.
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(digits);
    return;
  }
  const int int_digits = exponent + 1;
  // Digits 12 with exponent 3 need 4 integer digits, so two zeros follow: 1200.
  if (count <= int_digits) {
    out.append(digits);
    out.append(static_cast<size_t>(int_digits - count), '0');
    return;
  }
  // Digits 12345 with exponent 1 split after two: 12.345.
  out.append(digits.substr(0, static_cast<size_t>(int_digits)));
  out += '.';
  out.append(digits.substr(static_cast<size_t>(int_digits)));
}

void AppendExponential(std::string& out, std::string_view digits, int exponent,
                       int min_exponent_digits) {
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits.substr(1));
  }
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  char buf[8];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, exponent < 0 ? -exponent : exponent);
  (void)ec;
  const auto written = static_cast<int>(end - buf);
  // With a minimum of 2, exponent 7 becomes e+07; longer exponents are kept whole.
  if (written < min_exponent_digits)
    out.append(static_cast<size_t>(min_exponent_digits - written), '0');
  out.append(buf, end);
}

std::string FormatFloat(double v, char fmt, int prec) {
  std::string out;
  AppendFloat(out, v, fmt, prec);
  return out;
}

void AppendFloat(std::string& out, double v, char fmt, int prec) {
  AMBREL_CHECK(fmt == 'f' || fmt == 'e' || fmt == 'g',
               "AppendFloat: format must be 'f', 'e' or 'g'");
  AMBREL_CHECK(prec >= -1, "AppendFloat: precision must be -1 or more");
  if (!std::isfinite(v)) {
    AppendSpecial(out, v);
    return;
  }
  if (prec >= 0) {
    AppendWithPrecision(out, v, fmt, prec);
    return;
  }
  // The sign bit also catches negative zero, which comes out as -0 and which v < 0 would miss.
  if (std::signbit(v)) out += '-';
  const ShortestDecimal d = Shortest(v);
  // For 'g', 0.0001 and 999999 stay positional, while 0.00001 and 1000000 become 1e-05 and 1e+06.
  const bool exponential = fmt == 'e' || (fmt == 'g' && (d.exponent < -4 || d.exponent >= 6));
  if (exponential) {
    AppendExponential(out, d.view(), d.exponent, 2);
  } else {
    AppendPositional(out, d.view(), d.exponent);
  }
}

}  // namespace ambrel::text
