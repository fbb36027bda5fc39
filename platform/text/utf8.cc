#include "platform/text/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ambrel::text {

namespace {

constexpr Rune kInvalid{kRuneError, 1};

bool IsContinuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

struct Range {
  char32_t lo;
  char32_t hi;
};

// Non-ASCII code points that are not printed as themselves, sorted and disjoint.
constexpr std::array<Range, 31> kNotPrintable{{
    {0x0080, 0x00A0},     // C1 controls, no-break space
    {0x00AD, 0x00AD},     // soft hyphen
    {0x0600, 0x0605},     // Arabic number signs
    {0x061C, 0x061C},     // Arabic letter mark
    {0x06DD, 0x06DD},     // Arabic end of ayah
    {0x070F, 0x070F},     // Syriac abbreviation mark
    {0x0890, 0x0891},     // Arabic pound and piastre marks above
    {0x08E2, 0x08E2},     // Arabic disputed end of ayah
    {0x1680, 0x1680},     // Ogham space mark
    {0x180E, 0x180E},     // Mongolian vowel separator
    {0x2000, 0x200F},     // spaces, zero-width characters, direction marks
    {0x2028, 0x202F},     // line and paragraph separators, embeddings, narrow space
    {0x205F, 0x206F},     // medium space, invisible operators, direction isolates
    {0x3000, 0x3000},     // ideographic space
    {0xD800, 0xF8FF},     // surrogates, private use
    {0xFDD0, 0xFDEF},     // noncharacters
    {0xFEFF, 0xFEFF},     // byte order mark
    {0xFFF0, 0xFFFB},     // unassigned, interlinear annotation
    {0xFFFE, 0xFFFF},     // noncharacters
    {0x110BD, 0x110BD},   // Kaithi number sign
    {0x110CD, 0x110CD},   // Kaithi number sign above
    {0x13430, 0x1343F},   // Egyptian hieroglyph format controls
    {0x1BCA0, 0x1BCA3},   // shorthand format controls
    {0x1D173, 0x1D17A},   // musical symbol format controls
    {0x1FFFE, 0x1FFFF},   // noncharacters
    {0x2FFFE, 0x2FFFF},   // noncharacters
    {0x3FFFE, 0x3FFFF},   // noncharacters
    {0xE0000, 0xE00FF},   // tags
    {0xE01F0, 0xEFFFF},   // unassigned
    {0xF0000, 0x10FFFF},  // private use planes
    {0x110000, 0xFFFFFFFF},
}};

}  // namespace

Rune DecodeRune(std::string_view s, size_t i) noexcept {
  const auto c0 = static_cast<unsigned char>(s[i]);
  if (c0 < 0x80) return {c0, 1};
  const size_t left = s.size() - i;
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    if (left < 2 || !IsContinuation(at(1))) return kInvalid;
    return {static_cast<char32_t>((c0 & 0x1F) << 6 | (at(1) & 0x3F)), 2};
  }
  if (c0 >= 0xE0 && c0 <= 0xEF) {
    if (left < 3) return kInvalid;
    const unsigned char c1 = at(1);
    // E0 needs A0..BF (no overlong form), ED needs 80..9F (no surrogate).
    const unsigned char lo = c0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = c0 == 0xED ? 0x9F : 0xBF;
    if (c1 < lo || c1 > hi || !IsContinuation(at(2))) return kInvalid;
    return {static_cast<char32_t>((c0 & 0x0F) << 12 | (c1 & 0x3F) << 6 | (at(2) & 0x3F)), 3};
  }
  if (c0 >= 0xF0 && c0 <= 0xF4) {
    if (left < 4) return kInvalid;
    const unsigned char c1 = at(1);
    // F0 needs 90..BF (no overlong form), F4 needs 80..8F (at most U+10FFFF).
    const unsigned char lo = c0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = c0 == 0xF4 ? 0x8F : 0xBF;
    if (c1 < lo || c1 > hi || !IsContinuation(at(2)) || !IsContinuation(at(3))) return kInvalid;
    return {static_cast<char32_t>((c0 & 0x07) << 18 | (c1 & 0x3F) << 12 | (at(2) & 0x3F) << 6 |
                                  (at(3) & 0x3F)),
            4};
  }
  return kInvalid;
}

Rune DecodeLastRune(std::string_view s) noexcept {
  const size_t end = s.size();
  if (static_cast<unsigned char>(s[end - 1]) < 0x80)
    return {static_cast<unsigned char>(s[end - 1]), 1};
  // Step back to the byte that could start the last sequence (at most 4 bytes).
  const size_t limit = end >= 4 ? end - 4 : 0;
  size_t start = end - 1;
  while (start > limit && IsContinuation(static_cast<unsigned char>(s[start]))) --start;
  const Rune r = DecodeRune(s, start);
  if (start + static_cast<size_t>(r.size) != end) return kInvalid;
  return r;
}

void AppendRune(std::string& out, char32_t r) {
  if ((r >= 0xD800 && r <= 0xDFFF) || r > kMaxRune) r = kRuneError;
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

bool IsPrint(char32_t r) noexcept {
  if (r < 0x80) return r >= 0x20 && r < 0x7F;
  // The first range whose upper end is at or above r.
  const auto it = std::lower_bound(kNotPrintable.begin(), kNotPrintable.end(), r,
                                   [](const Range& range, char32_t v) { return range.hi < v; });
  return it == kNotPrintable.end() || r < it->lo;
}

}  // namespace ambrel::text
