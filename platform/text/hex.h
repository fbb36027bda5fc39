// Hexadecimal text of bytes.
#ifndef AMBREL_PLATFORM_TEXT_HEX_H_
#define AMBREL_PLATFORM_TEXT_HEX_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors/error.h"

namespace ambrel::text {

// Two lower-case hex digits per byte, the high half first.
std::string HexEncode(std::span<const uint8_t> bytes);

// Decodes two hex digits (either case) per byte of `src` into the start of
// `dst`, stopping at the first fault. The value is the number of bytes written,
// also on error. Errors:
//   invalid byte: U+0067 'g'   the first character that is not a hex digit
//                              (its byte value and the character, quoted)
//   odd length hex string      an odd number of digits, all of them valid
// Precondition: dst.size() >= src.size() / 2.
Result<size_t> HexDecodeInto(std::span<uint8_t> dst, std::string_view src);

// The decoded bytes of `src`; on error the bytes decoded before the fault.
Result<std::vector<uint8_t>> HexDecode(std::string_view src);

}  // namespace ambrel::text

#endif  // AMBREL_PLATFORM_TEXT_HEX_H_
