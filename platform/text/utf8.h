// UTF-8 decoding and encoding shared by the text and JSON helpers.
//
// Decoding is strict: surrogate code points, overlong forms and values above
// U+10FFFF are invalid, and an invalid sequence counts as one byte.
#ifndef AMBREL_PLATFORM_TEXT_UTF8_H_
#define AMBREL_PLATFORM_TEXT_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace ambrel::text {

inline constexpr char32_t kRuneError = 0xFFFD;
inline constexpr char32_t kMaxRune = 0x10FFFF;

// One decoded code point and the number of bytes it took (1 to 4).
struct Rune {
  char32_t value;
  int size;
  // True when the bytes were not valid UTF-8 (value is then U+FFFD and size 1).
  bool invalid() const noexcept { return value == kRuneError && size == 1; }
};

// Decodes the code point that starts at s[i]. Precondition: i < s.size().
Rune DecodeRune(std::string_view s, size_t i) noexcept;

// Decodes the code point that ends s. Precondition: !s.empty().
Rune DecodeLastRune(std::string_view s) noexcept;

// Appends the UTF-8 form of r; surrogates and values above U+10FFFF append U+FFFD.
void AppendRune(std::string& out, char32_t r);

// Whether r is printed as itself by `Quote`: ASCII 0x20..0x7E, and non-ASCII code
// points outside the control, separator, format, private-use and noncharacter
// ranges. This is an approximation without the full Unicode tables: unassigned
// code points count as printable, as do a few rare format characters.
bool IsPrint(char32_t r) noexcept;

}  // namespace ambrel::text

#endif  // AMBREL_PLATFORM_TEXT_UTF8_H_
