/*
 * Narrows string views and folds ASCII case. White space is trimmed by decoding one rune at a time
 * from each end, while the cutset and case functions look at single bytes. The trimming functions
 * copy nothing, so a result lives only as long as the caller's buffer.
 */
#include "platform/text/trim.h"

#include "platform/text/utf8.h"

namespace ambrel::text {

bool IsSpace(char32_t r) noexcept {
  if (r < 0x80) return r == ' ' || (r >= '\t' && r <= '\r');
  switch (r) {
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return r >= 0x2000 && r <= 0x200A;
  }
}

std::string_view TrimSpace(std::string_view s) noexcept {
  while (!s.empty()) {
    const Rune r = DecodeRune(s, 0);
    if (r.invalid() || !IsSpace(r.value)) break;
    s.remove_prefix(static_cast<size_t>(r.size));
  }
  while (!s.empty()) {
    const Rune r = DecodeLastRune(s);
    if (r.invalid() || !IsSpace(r.value)) break;
    s.remove_suffix(static_cast<size_t>(r.size));
  }
  return s;
}

std::string_view TrimRight(std::string_view s, std::string_view cutset) noexcept {
  const size_t last = s.find_last_not_of(cutset);
  // With "a\r\n" and the cutset " \t\n", last is 1 and two bytes stay.
  return s.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

std::string ToLowerASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace ambrel::text
