/*
 * Implements the out-of-line parts of the pull reader and the decoding of raw string tokens.
 * Reading moves one cursor forward through the input and returns views into it, while decoding
 * works on a token alone and needs no reader. Both check only what they need to stay inside their
 * bytes, and leave the grammar to the earlier validation.
 */
#include "platform/json/reader.h"

#include <cstring>

#include "platform/text/utf8.h"

namespace ambrel::json {

namespace {

// The length test comes first, so memcmp does not run past the end. Only a prefix is compared; the
// byte after the word is not looked at.
bool Match(const char* p, const char* end, std::string_view word) noexcept {
  return static_cast<size_t>(end - p) >= word.size() &&
         std::memcmp(p, word.data(), word.size()) == 0;
}

// The argument must be a hex digit: whatever is not 0-9 or a-f is computed as if it were A-F.
int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The four hex digits at p (validated).
char32_t Hex4(const char* p) noexcept {
  // For "20AC" the digits are 2, 0, 10 and 12, which gives 0x20AC.
  return static_cast<char32_t>(HexValue(p[0]) << 12 | HexValue(p[1]) << 8 | HexValue(p[2]) << 4 |
                               HexValue(p[3]));
}

bool IsHex4(const char* p, const char* end) noexcept {
  if (end - p < 4) return false;
  for (int k = 0; k < 4; ++k) {
    if (!IsHexDigit(p[k])) return false;
  }
  return true;
}

}  // namespace

std::string_view KindName(Kind kind) noexcept {
  switch (kind) {
    case Kind::kNull:
      return "null";
    case Kind::kBool:
      return "bool";
    case Kind::kNumber:
      return "number";
    case Kind::kString:
      return "string";
    case Kind::kObject:
      return "object";
    case Kind::kArray:
      return "array";
  }
  return "unknown";
}

bool Reader::ReadBool() {
  const char c = Next();
  if (c == 't' && Match(p_, end_, "true")) {
    p_ += 4;
    return true;
  }
  AMBREL_CHECK(c == 'f' && Match(p_, end_, "false"), "json::Reader: bool expected");
  p_ += 5;
  return false;
}

void Reader::ReadNull() {
  AMBREL_CHECK(Next() == 'n' && Match(p_, end_, "null"), "json::Reader: null expected");
  p_ += 4;
}

std::string_view Reader::Skip() {
  const Kind kind = Peek();
  // Peek has already moved the cursor past white space, so the returned view starts at the value
  // itself.
  const char* start = p_;
  switch (kind) {
    case Kind::kString:
      SkipString();
      break;
    case Kind::kNumber:
      ReadNumber();
      break;
    case Kind::kBool:
      ReadBool();
      break;
    case Kind::kNull:
      ReadNull();
      break;
    case Kind::kObject:
    case Kind::kArray: {
      // Count brackets; strings are skipped whole so their brackets do not count.
      size_t depth = 0;
      for (;;) {
        AMBREL_CHECK(p_ != end_, "json::Reader: unterminated container (not validated?)");
        const char c = *p_;
        if (c == '"') {
          SkipString();
          continue;
        }
        ++p_;
        if (c == '{' || c == '[') {
          ++depth;
        } else if (c == '}' || c == ']') {
          // For [[1],{}] the depth runs 1, 2, 1, 2, 1, 0 and the loop ends just past the last
          // bracket. Bracket kinds are not compared.
          if (--depth == 0) break;
        }
      }
      break;
    }
  }
  return {start, static_cast<size_t>(p_ - start)};
}

void AppendUnescaped(std::string& out, std::string_view raw) {
  AMBREL_CHECK(raw.size() >= 2 && raw.front() == '"' && raw.back() == '"',
               "json::Unescape: not a string token");
  const char* p = raw.data() + 1;
  const char* const end = raw.data() + raw.size() - 1;
  while (p != end) {
    const char* backslash =
        static_cast<const char*>(std::memchr(p, '\\', static_cast<size_t>(end - p)));
    if (backslash == nullptr) {
      out.append(p, end);
      return;
    }
    out.append(p, backslash);
    p = backslash + 1;
    // The closing quote lies outside the range, so a backslash right before it has nothing to
    // escape.
    AMBREL_CHECK(p != end, "json::Unescape: bad escape");
    const char c = *p++;
    switch (c) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        AMBREL_CHECK(IsHex4(p, end), "json::Unescape: bad \\u escape");
        char32_t r = Hex4(p);
        p += 4;
        if (r >= 0xD800 && r <= 0xDBFF) {
          // A high surrogate joins a directly following low one; alone it is U+FFFD.
          if (end - p >= 6 && p[0] == '\\' && p[1] == 'u' && IsHex4(p + 2, end)) {
            const char32_t low = Hex4(p + 2);
            // If the second escape is not a low surrogate, the cursor stays before it and the next
            // round decodes it on its own.
            if (low >= 0xDC00 && low <= 0xDFFF) {
              r = 0x10000 + ((r - 0xD800) << 10) + (low - 0xDC00);
              p += 6;
            }
          }
        }
        text::AppendRune(out, r);  // a lone surrogate appends U+FFFD
        break;
      }
      default:
        AMBREL_CHECK(false, "json::Unescape: bad escape");
    }
  }
}

std::string Unescape(std::string_view raw) {
  std::string out;
  AppendUnescaped(out, raw);
  return out;
}

std::string_view Unescape(std::string_view raw, std::string& scratch) {
  AMBREL_CHECK(raw.size() >= 2 && raw.front() == '"' && raw.back() == '"',
               "json::Unescape: not a string token");
  const std::string_view content = raw.substr(1, raw.size() - 2);
  if (content.find('\\') == std::string_view::npos) return content;
  // Clearing is needed because decoding appends. The raw token must not point into the scratch
  // string, whose bytes are overwritten here.
  scratch.clear();
  AppendUnescaped(scratch, raw);
  return scratch;
}

}  // namespace ambrel::json
