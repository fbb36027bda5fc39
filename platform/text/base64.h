// Standard base64 (alphabet A-Z a-z 0-9 + /, padded with '=').
#ifndef AMBREL_PLATFORM_TEXT_BASE64_H_
#define AMBREL_PLATFORM_TEXT_BASE64_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors/error.h"

namespace ambrel::text {

// The padded standard encoding; no bytes give the empty text.
std::string Base64Encode(std::span<const uint8_t> bytes);

// Decodes the padded standard encoding. The input is groups of four characters
// of the standard alphabet; only the last group may end in "=" or "==". Other
// alphabets, missing padding, white space and line breaks are refused with
// "illegal base64 data at input byte N", N the offset of the first character
// that cannot be read, or of the start of an incomplete last group. Bits after
// the last full byte of a padded group are ignored. On error the value is empty.
Result<std::vector<uint8_t>> Base64Decode(std::string_view src);

}  // namespace ambrel::text

#endif  // AMBREL_PLATFORM_TEXT_BASE64_H_
