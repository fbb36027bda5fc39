/*
 * Writes text in quotes with escapes for messages. The string form copies runs of plain ASCII
 * whole and decodes one code point at a time elsewhere; valid code points share one escaping
 * routine with the single-quoted form, which differs only in the quote character passed in.
 */
#include "platform/text/quote.h"

#include <cstdint>

#include "platform/text/utf8.h"

namespace ambrel::text {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHexEscape(std::string& out, char kind, uint32_t value, int digits) {
  out += '\\';
  out += kind;
  // Takes the highest digit first: 0x7F with 2 digits uses shifts 4 and 0 and gives 7, then f.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += kHexDigits[(value >> shift) & 0xF];
}

// Appends one valid code point `r` whose UTF-8 form is `bytes`.
void AppendEscapedRune(std::string& out, char32_t r, std::string_view bytes, char quote) {
  // Comes before the printable test, since the quote and the backslash are printable themselves.
  if (r == static_cast<char32_t>(quote) || r == '\\') {
    out += '\\';
    out += static_cast<char>(r);
    return;
  }
  if (IsPrint(r)) {
    out.append(bytes);
    return;
  }
  // Control characters with a one-letter escape.
  constexpr std::string_view kControls("\a\b\f\n\r\t\v");
  constexpr std::string_view kLetters("abfnrtv");
  if (r < 0x20) {
    // The position found here picks the letter, so both lists must keep the same order. NUL is in
    // neither and becomes \x00.
    const size_t k = kControls.find(static_cast<char>(r));
    if (k != std::string_view::npos) {
      out += '\\';
      out += kLetters[k];
      return;
    }
  }
  if (r < 0x20 || r == 0x7F) {
    AppendHexEscape(out, 'x', r, 2);
  } else if (r < 0x10000) {
    AppendHexEscape(out, 'u', r, 4);
  } else {
    AppendHexEscape(out, 'U', r, 8);
  }
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out;
  AppendQuoted(out, s);
  return out;
}

void AppendQuoted(std::string& out, std::string_view s) {
  // Covers text without escapes plus two quotes; escapes may still grow it.
  out.reserve(out.size() + s.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    // Copy a run of printable ASCII that needs no escape in one go.
    size_t j = i;
    while (j < s.size()) {
      const auto c = static_cast<unsigned char>(s[j]);
      if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
      ++j;
    }
    out.append(s, i, j - i);
    i = j;
    if (i == s.size()) break;
    const Rune r = DecodeRune(s, i);
    if (r.invalid()) {
      // Writes one byte, so the step below must also be one byte for an invalid sequence, or bytes
      // would vanish.
      AppendHexEscape(out, 'x', static_cast<unsigned char>(s[i]), 2);
    } else {
      AppendEscapedRune(out, r.value, s.substr(i, static_cast<size_t>(r.size)), '"');
    }
    i += static_cast<size_t>(r.size);
  }
  out += '"';
}

void AppendQuotedRune(std::string& out, char32_t r) {
  // Replaced before encoding, as these values have no valid UTF-8 form.
  if ((r >= 0xD800 && r <= 0xDFFF) || r > kMaxRune) r = kRuneError;
  std::string bytes;
  AppendRune(bytes, r);
  out += '\'';
  AppendEscapedRune(out, r, bytes, '\'');
  out += '\'';
}

}  // namespace ambrel::text
