/*
 * Converts 64-bit integers to decimal text and back. Formatting goes through one template that
 * appends to the caller's string. Both parsers first check that the text is digits only and then
 * accumulate the value against an upper limit, so bad syntax is reported ahead of overflow and the
 * accumulation never meets a non-digit.
 */
#include "platform/text/numbers.h"

#include <charconv>

#include "platform/errors/check.h"
#include "platform/text/quote.h"

namespace ambrel::text {

namespace {

template <class T>
void AppendDecimal(std::string& out, T v) {
  // The longest texts, INT64_MIN and UINT64_MAX, take 20 characters; no terminating zero is
  // written, so the end pointer sets the length.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;  // 24 bytes hold every 64-bit value
  out.append(buf, end);
}

Error ParseError(std::string_view s, std::string_view why) {
  std::string message = "parsing ";
  AppendQuoted(message, s);
  message += ": ";
  message += why;
  return errors::New(std::move(message));
}

Error SyntaxError(std::string_view s) { return ParseError(s, "invalid syntax"); }
Error RangeError(std::string_view s) { return ParseError(s, "value out of range"); }

bool AllDigits(std::string_view s) noexcept {
  // Without this an empty text, or a lone sign, would pass as the number 0.
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The value of the digits `s` if it is at most `max`; false otherwise.
bool DigitsValue(std::string_view s, uint64_t max, uint64_t& value) noexcept {
  uint64_t v = 0;
  for (char c : s) {
    const auto d = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so v cannot wrap. With max 255 and v 25, digit 5 passes, as (255 -
    // 5) / 10 is 25, and digit 6 fails, as 249 / 10 is 24. Checking d > max first keeps max - d
    // from wrapping when max is small.
    if (d > max || v > (max - d) / 10) return false;  // v * 10 + d > max
    v = v * 10 + d;
  }
  value = v;
  return true;
}

}  // namespace

std::string FormatInt(int64_t v) {
  std::string out;
  AppendInt(out, v);
  return out;
}

std::string FormatUint(uint64_t v) {
  std::string out;
  AppendUint(out, v);
  return out;
}

void AppendInt(std::string& out, int64_t v) { AppendDecimal(out, v); }
void AppendUint(std::string& out, uint64_t v) { AppendDecimal(out, v); }

Result<int64_t> ParseInt(std::string_view s) {
  // The sign is stripped from this copy; s stays whole for the error messages.
  std::string_view digits = s;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (!AllDigits(digits)) return SyntaxError(s);
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(INT64_MAX);
  uint64_t magnitude = 0;
  // The negative side reaches one further: 2^63 is valid after '-', and 2^63 - 1 is the limit
  // otherwise.
  if (!DigitsValue(digits, negative ? kMaxPositive + 1 : kMaxPositive, magnitude)) {
    return RangeError(s);
  }
  if (!negative) return static_cast<int64_t>(magnitude);
  // -magnitude computed in unsigned arithmetic; magnitude <= 2^63 fits.
  return static_cast<int64_t>(0 - magnitude);
}

Result<uint64_t> ParseUint(std::string_view s, int bits) {
  AMBREL_CHECK(bits >= 1 && bits <= 64, "ParseUint: bits must be 1..64");
  if (!AllDigits(s)) return SyntaxError(s);
  // 64 is handled apart because shifting a 64-bit value by 64 is undefined; 32 gives 4294967295.
  const uint64_t max = bits == 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
  uint64_t value = 0;
  if (!DigitsValue(s, max, value)) return RangeError(s);
  return value;
}

}  // namespace ambrel::text
