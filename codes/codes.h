// Span status codes and their JSON text form.
//
// These are the tracing API's codes (Unset 0, Error 1, Ok 2), not the data
// model's status codes, which number ok and error the other way round.
#ifndef AMBREL_CODES_CODES_H_
#define AMBREL_CODES_CODES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors/error.h"

namespace ambrel::codes {

// The status of a span. Any number can be held; only the three below are codes.
enum class Code : uint32_t {};

inline constexpr Code Unset{0};
inline constexpr Code Error{1};
inline constexpr Code Ok{2};

// "Unset", "Error" or "Ok"; the empty text for any other value.
std::string String(Code c);

// The name as a JSON string ("\"Error\""); "null" for a null `c`. A value
// without a name fails with "invalid code: <n>" and gives no text.
Result<std::string> MarshalJSON(const Code* c);

// Reads one JSON value into `*c`: exactly "null" does nothing (also for a null
// `c`); otherwise one of the three names as a JSON string written exactly as
// `MarshalJSON` writes it, or a plain decimal number below 3. Anything else
// fails with "invalid code: <data, quoted>"; invalid JSON fails with the JSON
// reader's error, and a null `c` with "nil receiver passed to UnmarshalJSON".
// On failure `*c` is left unchanged.
::ambrel::Error UnmarshalJSON(Code* c, std::string_view data);

}  // namespace ambrel::codes

#endif  // AMBREL_CODES_CODES_H_
