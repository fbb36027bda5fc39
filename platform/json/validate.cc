/*
 * Checks JSON syntax in one forward pass, without building values. A main loop reads a value, then
 * closes containers or steps over a comma until another value is due, and scanners for strings,
 * numbers, literals and keys move the position along. A scanner returns the position after its
 * token, or null after storing the error, so its result must be tested before it is used. Error
 * positions are worked out from the start of the input only once a failure is found.
 */
#include "platform/json/validate.h"

#include <bitset>
#include <cstdint>

#include "platform/json/chars.h"
#include "platform/text/numbers.h"
#include "platform/text/quote.h"
#include "platform/text/utf8.h"

namespace ambrel::json {

namespace {

// Walks one value with an explicit stack of open containers. Each step returns
// the position after what it read, or null with `err` set.
class Validator {
 public:
  explicit Validator(std::string_view input)
      : begin_(input.data()), end_(input.data() + input.size()) {}

  Result<size_t> Run();
  const char* end() const noexcept { return end_; }
  // "invalid character X <what>[, expected <expected>]" at `at`.
  Error Syntax(const char* at, std::string_view what, std::string_view expected);
  Error SyntaxText(const char* at, std::string_view text);

 private:
  const char* ScanString(const char* p);
  const char* ScanNumber(const char* p);
  const char* ScanLiteral(const char* p, std::string_view literal);
  const char* ScanKey(const char* p);
  const char* UnexpectedEnd() {
    err_ = errors::ErrUnexpectedEOF();
    return nullptr;
  }
  // Returning null lets a scanner store the error and leave in a single return statement.
  const char* Fail(const char* at, std::string_view what, std::string_view expected) {
    err_ = Syntax(at, what, expected);
    return nullptr;
  }

  const char* const begin_;
  const char* const end_;
  // Meaningful only after a scanner returned null; errors found by the main loop itself are
  // returned directly and not stored here.
  Error err_;
};

// Appends the character at `at` in single quotes: a code point, or a byte that
// is not valid UTF-8 as '\xNN'.
void AppendCharAt(std::string& out, std::string_view input, size_t at) {
  // The position must lie inside the input, which is why callers rule out the end before they
  // report a character.
  const text::Rune r = text::DecodeRune(input, at);
  if (!r.invalid()) {
    text::AppendQuotedRune(out, r.value);
    return;
  }
  constexpr char kHex[] = "0123456789abcdef";
  const auto b = static_cast<unsigned char>(input[at]);
  out += "'\\x";
  // The high four bits give the first digit and the low four the second: byte 0xE9 becomes '\xe9'.
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
  out += '\'';
}

Error Validator::Syntax(const char* at, std::string_view what, std::string_view expected) {
  std::string text = "invalid character ";
  AppendCharAt(text, std::string_view(begin_, static_cast<size_t>(end_ - begin_)),
               static_cast<size_t>(at - begin_));
  text += ' ';
  text += what;
  if (!expected.empty()) {
    text += ", expected ";
    text += expected;
  }
  return SyntaxText(at, text);
}

Error Validator::SyntaxText(const char* at, std::string_view text) {
  const auto offset = static_cast<size_t>(at - begin_);
  size_t line = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (begin_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  std::string message = "syntax error at line ";
  text::AppendUint(message, line);
  message += ", column ";
  text::AppendUint(message, offset - line_start + 1);
  message += ": ";
  message += text;
  return Error(std::make_shared<SyntaxError>(std::move(message), offset));
}

const char* Validator::ScanString(const char* p) {
  ++p;  // opening quote
  for (;;) {
    p = SkipPlainStringBytes(p, end_);
    if (p == end_) return UnexpectedEnd();
    const char c = *p;
    if (c == '"') return p + 1;
    // The skip stops only at a quote, a backslash or a control character, so what is left here is
    // a control character.
    if (c != '\\') return Fail(p, "in string (control characters must be escaped)", "");
    if (++p == end_) return UnexpectedEnd();
    switch (*p) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        ++p;
        break;
      case 'u':
        ++p;
        for (int k = 0; k < 4; ++k, ++p) {
          if (p == end_) return UnexpectedEnd();
          if (!IsHexDigit(*p)) return Fail(p, "in \\u escape", "a hexadecimal digit");
        }
        break;
      default:
        return Fail(p, "in escape sequence", "one of \" \\ / b f n r t u");
    }
  }
}

// Expects a minus or a digit at the start. It stops at the first byte that cannot continue the
// number and leaves judging that byte to the caller.
const char* Validator::ScanNumber(const char* p) {
  if (*p == '-' && ++p == end_) return UnexpectedEnd();
  // Nothing but a fraction or exponent may follow a leading zero. In [01] the number ends after
  // the 0, and the 1 is then refused as a bad character after an array element.
  if (*p == '0') {
    ++p;
  } else if (IsDigit(*p)) {
    while (++p != end_ && IsDigit(*p)) {
    }
  } else {
    return Fail(p, "in number", "a digit");
  }
  if (p != end_ && *p == '.') {
    if (++p == end_) return UnexpectedEnd();
    if (!IsDigit(*p)) return Fail(p, "after decimal point", "a digit");
    while (++p != end_ && IsDigit(*p)) {
    }
  }
  if (p != end_ && (*p == 'e' || *p == 'E')) {
    if (++p == end_) return UnexpectedEnd();
    if (*p == '+' || *p == '-') {
      if (++p == end_) return UnexpectedEnd();
    }
    if (!IsDigit(*p)) return Fail(p, "in exponent", "a digit");
    while (++p != end_ && IsDigit(*p)) {
    }
  }
  return p;
}

const char* Validator::ScanLiteral(const char* p, std::string_view literal) {
  for (char want : literal) {
    if (p == end_) return UnexpectedEnd();
    // The error points at the first differing byte: for "trux" that is offset 3.
    if (*p != want) {
      std::string what = "in literal ";
      what += literal;
      return Fail(p, what, "");
    }
    ++p;
  }
  return p;
}

// A key at p (a quote), the white space after it and the colon.
const char* Validator::ScanKey(const char* p) {
  p = ScanString(p);
  if (p == nullptr) return nullptr;
  p = SkipSpace(p, end_);
  if (p == end_) return UnexpectedEnd();
  if (*p != ':') return Fail(p, "after object key", "':'");
  return p + 1;
}

Result<size_t> Validator::Run() {
  const char* p = SkipSpace(begin_, end_);
  // A blank input gets its own error, so a caller can tell "no value" from a value that was cut
  // short.
  if (p == end_) return ErrEOF();
  // Bit d tells whether the container at depth d is an object.
  std::bitset<kMaxDepth> is_object;
  // Counts the open containers and is also the index of the next free bit; the innermost
  // container's bit is at depth - 1.
  int depth = 0;
  for (;;) {
    // A value starts at p, after white space.
    p = SkipSpace(p, end_);
    if (p == end_) return errors::ErrUnexpectedEOF();
    switch (*p) {
      case '{':
      case '[': {
        // Tested before the bit is written, so the index stays below kMaxDepth.
        if (depth == kMaxDepth) {
          std::string text = "objects and arrays nested deeper than ";
          text::AppendInt(text, kMaxDepth);
          text += " levels";
          return SyntaxText(p, text);
        }
        const bool object = *p == '{';
        // Written for arrays too, because an earlier container at this depth may have left its bit
        // set.
        is_object[static_cast<size_t>(depth++)] = object;
        p = SkipSpace(p + 1, end_);
        if (p == end_) return errors::ErrUnexpectedEOF();
        if (*p == (object ? '}' : ']')) {
          ++p;
          --depth;
          break;  // an empty container is a complete value
        }
        if (object) {
          if (*p != '"') return Syntax(p, "at start of object", "a string key or '}'");
          p = ScanKey(p);
        }
        // Null is possible here only through the key scan; an array leaves the position at its
        // first element.
        if (p == nullptr) return err_;
        continue;  // the first member's value or the first element
      }
      case '"':
        p = ScanString(p);
        break;
      case 't':
        p = ScanLiteral(p, "true");
        break;
      case 'f':
        p = ScanLiteral(p, "false");
        break;
      case 'n':
        p = ScanLiteral(p, "null");
        break;
      default:
        if (*p == '-' || IsDigit(*p)) {
          p = ScanNumber(p);
          break;
        }
        return Syntax(p, "at start of value", "a value");
    }
    if (p == nullptr) return err_;
    // A value ended at p: close containers until one takes another member.
    for (;;) {
      // In [[1]] the depth is 2 after the 1; the two brackets bring it to 0 and the result is 5. A
      // top-level scalar returns at once.
      if (depth == 0) return static_cast<size_t>(p - begin_);
      p = SkipSpace(p, end_);
      if (p == end_) return errors::ErrUnexpectedEOF();
      const bool object = is_object[static_cast<size_t>(depth - 1)];
      if (*p == (object ? '}' : ']')) {
        ++p;
        --depth;
        continue;
      }
      if (*p != ',') {
        return object ? Syntax(p, "after object member", "',' or '}'")
                      : Syntax(p, "after array element", "',' or ']'");
      }
      // A comma commits to another member. In {"a":1,} the brace fails the key test below, and in
      // [1,] the bracket fails at the start of the next value.
      p = SkipSpace(p + 1, end_);
      if (p == end_) return errors::ErrUnexpectedEOF();
      if (object) {
        if (*p != '"') return Syntax(p, "after ',' in object", "a string key");
        p = ScanKey(p);
        if (p == nullptr) return err_;
      }
      break;
    }
  }
}

}  // namespace

const Error& ErrEOF() {
  // Built on the first call and shared by later ones, so the returned reference stays valid.
  static const Error err = errors::New("EOF");
  return err;
}

Result<size_t> Validate(std::string_view input) { return Validator(input).Run(); }

Error ValidateComplete(std::string_view input) {
  Validator validator(input);
  auto [end, err] = validator.Run();
  if (err) return err;
  // For "1 2" the value ends at offset 1, the space is skipped, and the error names the 2 at
  // column 3.
  const char* rest = SkipSpace(input.data() + end, validator.end());
  if (rest != validator.end()) return validator.Syntax(rest, "after top-level value", "");
  return Error();
}

}  // namespace ambrel::json
