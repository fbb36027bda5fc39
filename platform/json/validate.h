// Syntax check of the first JSON value of an input.
//
// The grammar is strict JSON: objects, arrays, strings with the escapes
// \" \\ \/ \b \f \n \r \t \uXXXX and no raw control characters, numbers
// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, true, false, null, and the
// white space space, \t, \n and \r between tokens. Bytes of strings are not
// checked for valid UTF-8. Nesting deeper than `kMaxDepth` objects and arrays
// is refused. The check is iterative: its stack use does not grow with the input.
#ifndef AMBREL_PLATFORM_JSON_VALIDATE_H_
#define AMBREL_PLATFORM_JSON_VALIDATE_H_

#include <cstddef>
#include <string_view>

#include "platform/errors/error.h"

namespace ambrel::json {

// The deepest accepted nesting of objects and arrays.
inline constexpr int kMaxDepth = 10000;

// The error of an input that is empty or only white space: "EOF".
const Error& ErrEOF();

// The error node of a syntax error. Its text reads
// "syntax error at line L, column C: <what was found and what was expected>",
// with C counted in bytes from 1.
class SyntaxError final : public errors::Node {
 public:
  SyntaxError(std::string message, size_t offset) : Node(std::move(message)), offset_(offset) {}
  // The offset of the offending byte in the input.
  size_t offset() const noexcept { return offset_; }
  bool SameFields(const Node& other) const override {
    return offset_ == static_cast<const SyntaxError&>(other).offset_;
  }
  std::string_view KindName() const noexcept override { return "json syntax"; }

 private:
  size_t offset_;
};

// Checks the first JSON value of `input`, after leading white space, and gives
// the offset just past its last byte. What follows that value is not looked at
// (so "1 2", "{} x" and "truex" pass, with offsets 1, 2 and 4). Errors:
// `ErrEOF()` for an empty or blank input, `errors::ErrUnexpectedEOF()` when the
// input ends inside the value, and a `SyntaxError` otherwise.
Result<size_t> Validate(std::string_view input);

// Like `Validate`, but the input must hold nothing but white space after the
// value; anything else is a `SyntaxError`.
Error ValidateComplete(std::string_view input);

}  // namespace ambrel::json

#endif  // AMBREL_PLATFORM_JSON_VALIDATE_H_
