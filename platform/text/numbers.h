// Decimal text of integers.
#ifndef AMBREL_PLATFORM_TEXT_NUMBERS_H_
#define AMBREL_PLATFORM_TEXT_NUMBERS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors/error.h"

namespace ambrel::text {

// Decimal digits, with a leading '-' for a negative number.
std::string FormatInt(int64_t v);
std::string FormatUint(uint64_t v);
void AppendInt(std::string& out, int64_t v);
void AppendUint(std::string& out, uint64_t v);

// Parses an optional '+' or '-' followed by one or more decimal digits, nothing
// else (no white space, no base prefix). Errors, with <s> written by `Quote`:
//   parsing <s>: invalid syntax       (the value is then 0)
//   parsing <s>: value out of range   (outside int64; the value is then 0)
Result<int64_t> ParseInt(std::string_view s);

// Parses one or more decimal digits (no sign) whose value fits in `bits` bits
// (1..64), with the errors of `ParseInt`. Syntax is checked before range.
Result<uint64_t> ParseUint(std::string_view s, int bits = 64);

}  // namespace ambrel::text

#endif  // AMBREL_PLATFORM_TEXT_NUMBERS_H_
