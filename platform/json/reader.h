// A pull reader over JSON that `Validate` has accepted.
//
//   auto [end, err] = json::Validate(input);
//   if (err) return err;
//   json::Reader r(input.substr(0, end));
//   r.BeginObject();
//   std::string_view key;
//   while (r.NextKey(key)) {            // key: the raw key, quotes included
//     if (key == "\"name\"") name = json::Unescape(r.ReadString());
//     else r.Skip();
//   }
//
// Every token is handed out as its raw bytes, exactly as written ("1.0" stays
// "1.0", "1e2" stays "1e2", strings keep their quotes and escapes). The views
// point into the reader's input, which the caller keeps alive; copy what must
// outlive it. The reader allocates nothing and uses no recursion.
//
// Precondition of every operation: the input is one value accepted by
// `Validate`, cut at the end it gives (white space around it is fine), and the
// calls follow its structure (`Peek` tells what comes next). A violation aborts through
// AMBREL_CHECK; the reader never reads outside its input.
#ifndef AMBREL_PLATFORM_JSON_READER_H_
#define AMBREL_PLATFORM_JSON_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors/check.h"
#include "platform/json/chars.h"

namespace ambrel::json {

enum class Kind : uint8_t { kNull, kBool, kNumber, kString, kObject, kArray };

// "null", "bool", "number", "string", "object" or "array".
std::string_view KindName(Kind kind) noexcept;

class Reader {
 public:
  explicit Reader(std::string_view validated) noexcept
      : begin_(validated.data()), p_(validated.data()), end_(validated.data() + validated.size()) {}

  // The kind of the value that comes next (white space before it is skipped).
  Kind Peek();

  // Consumes '{'. Then call `NextKey` until it returns false.
  void BeginObject() { Expect('{'); }
  // The next member's raw key (with its quotes), its ':' consumed, and true; the
  // member's value must be read or skipped next. At the object's end, consumes
  // '}' and returns false.
  bool NextKey(std::string_view& raw_key);

  // Consumes '['. Then call `NextElement` until it returns false.
  void BeginArray() { Expect('['); }
  // True when an element follows (read or skip it next); at the array's end,
  // consumes ']' and returns false.
  bool NextElement();

  // The next value, which must be of the named kind, as raw bytes.
  std::string_view ReadString();  // quotes included; decode with `Unescape`
  std::string_view ReadNumber();
  bool ReadBool();
  void ReadNull();

  // Consumes the next value, whatever its kind, and gives its raw bytes (a whole
  // object or array included).
  std::string_view Skip();

  // Offset of the next unread byte in the input.
  size_t offset() const noexcept { return static_cast<size_t>(p_ - begin_); }

 private:
  // Skips white space and gives the next byte, which must exist.
  char Next() {
    p_ = SkipSpace(p_, end_);
    AMBREL_CHECK(p_ != end_, "json::Reader: input ended early (not validated?)");
    return *p_;
  }
  void Expect(char c) {
    AMBREL_CHECK(Next() == c, "json::Reader: unexpected token (not validated?)");
    ++p_;
  }
  // From p_ at an opening quote to just past the closing quote.
  void SkipString();

  const char* begin_;
  const char* p_;
  const char* end_;
};

// The text of a raw JSON string (quotes included, as the reader gives it) with
// its escapes decoded: \uXXXX pairs of surrogates become one code point, and a
// surrogate without its partner becomes U+FFFD. Other bytes are copied as they
// are. Precondition: `raw` is a string token that `Validate` accepts.
std::string Unescape(std::string_view raw);

// The same, without allocation when `raw` has no escape: the result then points
// into `raw`; otherwise it is built in `scratch` and points there.
std::string_view Unescape(std::string_view raw, std::string& scratch);

// Appends the decoded text of `raw` to `out`.
void AppendUnescaped(std::string& out, std::string_view raw);

// --- inline definitions ---

inline Kind Reader::Peek() {
  switch (Next()) {
    case '{':
      return Kind::kObject;
    case '[':
      return Kind::kArray;
    case '"':
      return Kind::kString;
    case 't':
    case 'f':
      return Kind::kBool;
    case 'n':
      return Kind::kNull;
    default:
      return Kind::kNumber;
  }
}

inline bool Reader::NextKey(std::string_view& raw_key) {
  char c = Next();
  if (c == '}') {
    ++p_;
    return false;
  }
  if (c == ',') {
    ++p_;
    c = Next();
  }
  AMBREL_CHECK(c == '"', "json::Reader: key expected (not validated?)");
  const char* start = p_;
  SkipString();
  raw_key = std::string_view(start, static_cast<size_t>(p_ - start));
  Expect(':');
  return true;
}

inline bool Reader::NextElement() {
  const char c = Next();
  if (c == ']') {
    ++p_;
    return false;
  }
  if (c == ',') ++p_;
  return true;
}

inline void Reader::SkipString() {
  ++p_;  // opening quote
  for (;;) {
    p_ = SkipPlainStringBytes(p_, end_);
    AMBREL_CHECK(p_ != end_, "json::Reader: unterminated string (not validated?)");
    if (*p_ == '"') {
      ++p_;
      return;
    }
    // A backslash skips the byte after it; a control byte would not pass `Validate`.
    AMBREL_CHECK(*p_ == '\\' && end_ - p_ >= 2, "json::Reader: bad string (not validated?)");
    p_ += 2;
  }
}

inline std::string_view Reader::ReadString() {
  AMBREL_CHECK(Next() == '"', "json::Reader: string expected");
  const char* start = p_;
  SkipString();
  return {start, static_cast<size_t>(p_ - start)};
}

inline std::string_view Reader::ReadNumber() {
  const char c = Next();
  AMBREL_CHECK(c == '-' || IsDigit(c), "json::Reader: number expected");
  const char* start = p_;
  while (p_ != end_ &&
         (IsDigit(*p_) || *p_ == '-' || *p_ == '+' || *p_ == '.' || *p_ == 'e' || *p_ == 'E')) {
    ++p_;
  }
  return {start, static_cast<size_t>(p_ - start)};
}

}  // namespace ambrel::json

#endif  // AMBREL_PLATFORM_JSON_READER_H_
