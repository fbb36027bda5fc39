/*
 * Reads one JSON value into one field, by the field's type. Each decoder peeks at the kind and
 * then consumes the value even when it refuses it, so the reader moves on either way. Null sets
 * the zero value, and a value refused here leaves the destination as it was. Numbers take a common
 * path: TakeNumberToken accepts them bare or quoted, ParseInteger or ParseFloat checks the grammar
 * before converting, and ParseResult turns the outcome into an error.
 */
#include "model/awire/values.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/chars.h"
#include "platform/text/base64.h"

namespace ambrel::awire::internal {

namespace {

using json::Kind;

constexpr std::string_view kOutOfRange = "value out of range";

// The text between the quotes of a raw string token.
std::string_view Inner(std::string_view raw) { return raw.substr(1, raw.size() - 2); }

// Position just past a run of digits starting at i.
size_t SkipDigits(std::string_view s, size_t i) noexcept {
  while (i < s.size() && json::IsDigit(s[i])) ++i;
  return i;
}

// The JSON number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsNumberText(std::string_view s) noexcept {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  if (i == s.size() || !json::IsDigit(s[i])) return false;
  // A leading zero must stand alone: for "01" the scan stops after the 0 and the final length test
  // refuses the text.
  i = s[i] == '0' ? i + 1 : SkipDigits(s, i);
  if (i < s.size() && s[i] == '.') {
    const size_t start = ++i;
    i = SkipDigits(s, i);
    if (i == start) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t start = i;
    i = SkipDigits(s, i);
    if (i == start) return false;
  }
  return i == s.size();
}

// True when the value of a number text (of the JSON grammar, not zero) lies
// below 1 in magnitude: the decimal exponent of its first non-zero digit is
// negative. Tells an underflow from an overflow.
bool BelowOne(std::string_view s) noexcept {
  // Reading s[0] needs a text that isn't empty; ParseFloat has already passed it through
  // IsNumberText.
  size_t i = s[0] == '-' ? 1 : 0;
  int64_t order = -1;  // exponent of the first non-zero digit, before the exponent part
  bool found = false;
  const size_t int_end = SkipDigits(s, i);
  for (size_t k = i; k < int_end; ++k) {
    if (s[k] != '0') {
      // For "250" the 2 is at k = 0 and int_end is 3, which gives order 2.
      order = static_cast<int64_t>(int_end - k) - 1;
      found = true;
      break;
    }
  }
  i = int_end;
  if (i < s.size() && s[i] == '.') {
    const size_t frac_end = SkipDigits(s, ++i);
    for (size_t k = i; !found && k < frac_end; ++k) {
      if (s[k] != '0') {
        // For "0.004" the fraction starts at i = 2 and the 4 is at k = 4, which gives order -3. A
        // digit found in the integer part keeps this loop from running.
        order = -static_cast<int64_t>(k - i) - 1;
        found = true;
      }
    }
    i = frac_end;
  }
  // The exponent part, saturated: only its sign against `order` matters.
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    for (; i < s.size(); ++i) {
      // Growth stops once the value reaches 2^40, so a long run of exponent digits can't overflow
      // int64_t, while the result still outweighs any order a real text can have.
      if (exponent < (int64_t{1} << 40)) exponent = exponent * 10 + (s[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  // "1e-400" gives 0 - 400, below one; "0.001e400" gives -3 + 400, not below one.
  return order + exponent < 0;
}

enum class Parse { kOk, kSyntax, kRange };

// Fractions and exponents are syntax errors even when the value is whole: "1.0" and "1e3" are
// refused. The width of T sets the range, so "300" is out of range for a uint8_t.
template <class T>
Parse ParseInteger(std::string_view s, T& out) {
  if (!IsIntegerText(s)) return Parse::kSyntax;
  // from_chars doesn't accept a minus sign for unsigned types and would report bad syntax; this
  // test makes it a range error. It catches "-0" too.
  if (std::is_unsigned_v<T> && s[0] == '-') return Parse::kRange;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec == std::errc::result_out_of_range) return Parse::kRange;
  return ec == std::errc() && ptr == s.data() + s.size() ? Parse::kOk : Parse::kSyntax;
}

template <class T>
Parse ParseFloat(std::string_view s, T& out) {
  // Needed because from_chars also takes forms that JSON doesn't have, such as "inf", "nan" and
  // "1.".
  if (!IsNumberText(s)) return Parse::kSyntax;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small with the same code and leaves out unchanged. So
    // "1e400" is refused here, while "1e-400" becomes 0 and "-1e-400" becomes -0.0.
    if (!BelowOne(s)) return Parse::kRange;
    out = s[0] == '-' ? -T(0) : T(0);  // underflow reads as zero
    return Parse::kOk;
  }
  return ec == std::errc() && ptr == s.data() + s.size() ? Parse::kOk : Parse::kSyntax;
}

// A number or string token read for the number rules: its kind, raw bytes and
// the text to parse; or, `done`, the value was null (the destination is then
// set to zero) or of another kind (`err`).
struct NumberToken {
  Kind kind = Kind::kNull;
  std::string_view raw{};
  std::string_view text{};
  bool done = false;
  Error err{};
};

template <class T>
NumberToken TakeNumberToken(json::Reader& r, T& dst, const FieldRef& at) {
  NumberToken t{r.Peek()};
  switch (t.kind) {
    case Kind::kNull:
      r.ReadNull();
      dst = T{};
      t.done = true;
      break;
    case Kind::kNumber:
      t.raw = t.text = r.ReadNumber();
      break;
    case Kind::kString:
      t.raw = r.ReadString();
      t.text = Inner(t.raw);
      break;
    default:
      t.raw = r.Skip();
      t.err = TypeErrorAt(at, t.kind, t.raw);
      t.done = true;
      break;
  }
  return t;
}

// Only a range failure gets a reason in its message; for bad syntax, the value and the expected
// type have to speak for themselves.
Error ParseResult(Parse p, const FieldRef& at, Kind kind, std::string_view raw) {
  switch (p) {
    case Parse::kOk:
      return Error();
    case Parse::kRange:
      return TypeErrorAt(at, kind, raw, kOutOfRange);
    case Parse::kSyntax:
      break;
  }
  return TypeErrorAt(at, kind, raw);
}

// The elements of a byte array, bare integers 0..255.
Error DecodeByteArray(json::Reader& r, std::vector<uint8_t>& out, const FieldRef& at) {
  const FieldRef element{at.owner, at.field, true};
  return ReadElements(r, [&] {
    const Kind kind = r.Peek();
    // Unlike DecodeInt, this refuses quoted numbers: [7] is read, ["7"] is not.
    if (kind != Kind::kNumber) return TypeErrorAt(element, kind, r.Skip());
    const std::string_view raw = r.ReadNumber();
    uint8_t b = 0;
    Error err = ParseResult(ParseInteger(raw, b), element, kind, raw);
    // A failed parse pushes 0, but DecodeBytes takes the vector only when the array gave no error.
    out.push_back(b);
    return err;
  });
}

}  // namespace

// Checks form, not range: "0", "-0" and "-12" pass; "", "-", "007" and "+1" don't.
bool IsIntegerText(std::string_view s) noexcept {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  if (i == s.size() || !json::IsDigit(s[i])) return false;
  if (s[i] == '0') return i + 1 == s.size();
  return SkipDigits(s, i) == s.size();
}

Error DecodeBool(json::Reader& r, bool& dst, const FieldRef& at) {
  const Kind kind = r.Peek();
  if (kind == Kind::kBool) {
    dst = r.ReadBool();
    return Error();
  }
  if (kind == Kind::kNull) {
    r.ReadNull();
    dst = false;
    return Error();
  }
  return TypeErrorAt(at, kind, r.Skip());
}

// Parses into a local first, so dst changes only on success. 12 and "12" give the same result.
template <class T>
Error DecodeInt(json::Reader& r, T& dst, const FieldRef& at) {
  const NumberToken t = TakeNumberToken(r, dst, at);
  if (t.done) return t.err;
  T v{};
  const Parse p = ParseInteger(t.text, v);
  if (p == Parse::kOk) dst = v;
  return ParseResult(p, at, t.kind, t.raw);
}

template <class T>
Error DecodeFloat(json::Reader& r, T& dst, const FieldRef& at) {
  const NumberToken t = TakeNumberToken(r, dst, at);
  if (t.done) return t.err;
  if (t.kind == Kind::kString) {
    // These three names count only inside quotes and in exactly this spelling; any other word goes
    // on to ParseFloat and fails its grammar.
    if (t.text == "NaN") {
      dst = std::numeric_limits<T>::quiet_NaN();
      return Error();
    }
    if (t.text == "Infinity" || t.text == "-Infinity") {
      dst = t.text[0] == '-' ? -std::numeric_limits<T>::infinity()
                             : std::numeric_limits<T>::infinity();
      return Error();
    }
  }
  T v{};
  const Parse p = ParseFloat(t.text, v);
  if (p == Parse::kOk) dst = v;
  return ParseResult(p, at, t.kind, t.raw);
}

// The template bodies are in this file alone, so another field type needs its own line here to
// link.
template Error DecodeInt(json::Reader&, int32_t&, const FieldRef&);
template Error DecodeInt(json::Reader&, int64_t&, const FieldRef&);
template Error DecodeInt(json::Reader&, uint32_t&, const FieldRef&);
template Error DecodeInt(json::Reader&, uint64_t&, const FieldRef&);
template Error DecodeFloat(json::Reader&, float&, const FieldRef&);
template Error DecodeFloat(json::Reader&, double&, const FieldRef&);

Error DecodeString(json::Reader& r, std::string& dst, const FieldRef& at) {
  const Kind kind = r.Peek();
  if (kind == Kind::kString) {
    // AppendUnescaped adds to what is there, so the old text must go first.
    dst.clear();
    json::AppendUnescaped(dst, r.ReadString());
    return Error();
  }
  if (kind == Kind::kNull) {
    r.ReadNull();
    dst.clear();
    return Error();
  }
  return TypeErrorAt(at, kind, r.Skip());
}

Error DecodeBytes(json::Reader& r, protort::Slice<uint8_t>& dst, std::string& scratch,
                  const FieldRef& at) {
  const Kind kind = r.Peek();
  switch (kind) {
    case Kind::kNull:
      r.ReadNull();
      dst = protort::Slice<uint8_t>();
      return Error();
    case Kind::kString: {
      const std::string_view raw = r.ReadString();
      // Unescaping comes first because JSON may write the base64 character / as \/. The error
      // still shows the raw text and keeps the base64 error as its cause.
      auto [bytes, err] = text::Base64Decode(json::Unescape(raw, scratch));
      if (err) return TypeErrorAt(at, kind, raw, err.message(), err);
      dst = protort::Slice<uint8_t>::FromVector(std::move(bytes));
      return Error();
    }
    case Kind::kArray: {
      std::vector<uint8_t> bytes;
      Error err = DecodeByteArray(r, bytes, at);
      // Assigned only after the whole array has been read, so a bad element in the middle leaves
      // dst alone.
      if (!err) dst = protort::Slice<uint8_t>::FromVector(std::move(bytes));
      return err;
    }
    default:
      return TypeErrorAt(at, kind, r.Skip());
  }
}

// A string needs at.field to be set, since the names come from its enumeration. Numbers aren't
// checked against the enum: any int32 is stored, and null gives 0.
Error DecodeEnum(json::Reader& r, int32_t& dst, const FieldRef& at) {
  if (r.Peek() == Kind::kString) {
    const std::string_view name = Inner(r.ReadString());
    const protort::EnumInfo& e = at.field->enumeration();
    if (const auto v = e.ValueOf(name)) {
      dst = *v;
      return Error();
    }
    return UnknownEnumValueError(name, e);
  }
  return DecodeInt(r, dst, at);  // a quoted number was taken as a name above
}

}  // namespace ambrel::awire::internal
