// Character classes shared by the JSON validator and reader (internal).
#ifndef AMBREL_PLATFORM_JSON_CHARS_H_
#define AMBREL_PLATFORM_JSON_CHARS_H_

#include <array>
#include <cstdint>
#include <cstring>

namespace ambrel::json {

namespace chars_internal {

enum : uint8_t { kSpace = 1, kStringSpecial = 2, kDigit = 4, kHex = 8 };

constexpr std::array<uint8_t, 256> MakeTable() {
  std::array<uint8_t, 256> t{};
  t[' '] = t['\t'] = t['\n'] = t['\r'] = kSpace;
  for (int c = 0; c < 0x20; ++c) t[c] |= kStringSpecial;
  t['"'] |= kStringSpecial;
  t['\\'] |= kStringSpecial;
  for (int c = '0'; c <= '9'; ++c) t[c] |= kDigit | kHex;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHex;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHex;
  return t;
}

inline constexpr std::array<uint8_t, 256> kTable = MakeTable();

inline bool Has(char c, uint8_t cls) noexcept {
  return (kTable[static_cast<unsigned char>(c)] & cls) != 0;
}

}  // namespace chars_internal

inline bool IsSpace(char c) noexcept { return chars_internal::Has(c, chars_internal::kSpace); }
inline bool IsDigit(char c) noexcept { return chars_internal::Has(c, chars_internal::kDigit); }
inline bool IsHexDigit(char c) noexcept { return chars_internal::Has(c, chars_internal::kHex); }

inline const char* SkipSpace(const char* p, const char* end) noexcept {
  while (p != end && IsSpace(*p)) ++p;
  return p;
}

// The first byte at or after p that is a quote, a backslash or a control
// character, or end.
inline const char* SkipPlainStringBytes(const char* p, const char* end) noexcept {
  // Eight bytes at a time while none of them can be special.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  while (end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    // A byte is special if it is < 0x20, == '"' or == '\\'.
    const uint64_t below_space = (w - kOnes * 0x20) & ~w;
    const uint64_t quote = w ^ (kOnes * '"');
    const uint64_t backslash = w ^ (kOnes * '\\');
    const uint64_t is_quote = (quote - kOnes) & ~quote;
    const uint64_t is_backslash = (backslash - kOnes) & ~backslash;
    if (((below_space | is_quote | is_backslash) & kHigh) != 0) break;
    p += 8;
  }
  while (p != end && !chars_internal::Has(*p, chars_internal::kStringSpecial)) ++p;
  return p;
}

}  // namespace ambrel::json

#endif  // AMBREL_PLATFORM_JSON_CHARS_H_
