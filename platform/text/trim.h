// White-space trimming and ASCII case folding.
#ifndef AMBREL_PLATFORM_TEXT_TRIM_H_
#define AMBREL_PLATFORM_TEXT_TRIM_H_

#include <string>
#include <string_view>

namespace ambrel::text {

// Whether r is Unicode white space: \t \n \v \f \r, space, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool IsSpace(char32_t r) noexcept;

// `s` without the white space (`IsSpace`) at both ends; a view into `s`.
// Bytes of invalid UTF-8 are not white space.
std::string_view TrimSpace(std::string_view s) noexcept;

// `s` without the bytes at its end that `cutset` holds; a view into `s`.
// Compares bytes, not runes, so `cutset` is for ASCII characters.
std::string_view TrimRight(std::string_view s, std::string_view cutset) noexcept;

// `s` with A..Z replaced by a..z; every other byte is kept.
std::string ToLowerASCII(std::string_view s);

}  // namespace ambrel::text

#endif  // AMBREL_PLATFORM_TEXT_TRIM_H_
