/*
 * Builds the error values the templated reader returns and measures fields so that unknown ones
 * can be stepped over. Decode passes Skip the bytes from an unknown field's key onward, then
 * checks the returned length against the input before advancing by it. Errors with fixed text are
 * made on first use and shared; those naming a field, record or wire type are built at each call.
 */
#include <cctype>
#include <limits>
#include <string>

#include "platform/protort/codec_reader.h"

namespace ambrel::protort::codec {

namespace {

// The in-memory name of a field from its schema name: "dropped_attributes_count"
// gives "DroppedAttributesCount".
std::string MemberName(std::string_view schema_name) {
  std::string out;
  out.reserve(schema_name.size());
  bool upper = true;
  for (char c : schema_name) {
    if (c == '_') {
      upper = true;
      continue;
    }
    // The unsigned char cast matters where char is signed: toupper is undefined for negative
    // values other than EOF.
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return out;
}

}  // namespace

const CodecErrors& DefaultCodecErrors() {
  static const CodecErrors errs = MakeCodecErrors();
  return errs;
}

const Error& ErrNestingTooDeep() {
  static const Error err = errors::New("proto: records nested more than " +
                                       std::to_string(kMaxDecodeDepth) + " levels deep");
  return err;
}

Error ErrWrongWireType(std::string_view field, uint64_t wire_type) {
  return errors::New("proto: wrong wireType = " + std::to_string(wire_type) + " for field " +
                     MemberName(field));
}

Error ErrEndGroup(std::string_view record) {
  std::string text = "proto: ";
  text.append(record).append(": wiretype end group for non-group");
  return errors::New(std::move(text));
}

Error ErrIllegalTag(std::string_view record, int32_t number, uint64_t wire_type) {
  std::string text = "proto: ";
  text.append(record)
      .append(": illegal tag ")
      .append(std::to_string(number))
      .append(" (wire type ")
      .append(std::to_string(wire_type))
      .append(")");
  return errors::New(std::move(text));
}

Error ErrIllegalWireType(uint64_t wire_type) {
  return errors::New("proto: illegal wireType " + std::to_string(wire_type));
}

// Returns as soon as a value or closing key leaves no group open. For 0b 0b 0c 0c 08, depth goes
// 1, 2, 1, 0 and the result is 4; the last byte is not read.
Result<int64_t> Skip(std::span<const uint8_t> data, const CodecErrors& errs) {
  using internal::Status;
  const auto fail = [&](Status st) -> Result<int64_t> {
    // ReadVarint fails in two ways, overflow and end of input, so any other status here is the
    // latter.
    if (st == Status::kOverflow) return errs.int_overflow;
    return errors::ErrUnexpectedEOF();
  };
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  const size_t len = data.size();
  // q may pass len after a fixed or length-delimited value; it is checked
  // against len only by the loop (within a group) and by the caller.
  uint64_t q = 0;
  uint64_t depth = 0;
  while (q < len) {
    size_t i = static_cast<size_t>(q);
    uint64_t key;
    if (Status st = internal::ReadVarint(data.data(), len, i, key); st != Status::kOk) {
      return fail(st);
    }
    q = i;
    switch (key & 7) {
      case 0: {
        uint64_t ignored;
        if (Status st = internal::ReadVarint(data.data(), len, i, ignored); st != Status::kOk) {
          return fail(st);
        }
        q = i;
        break;
      }
      case 1:
        // The bytes are counted, not read: 09 01 gives 1 + 8 = 9.
        q += 8;
        break;
      case 2: {
        uint64_t n;
        if (Status st = internal::ReadVarint(data.data(), len, i, n); st != Status::kOk) {
          return fail(st);
        }
        // Subtracting from kMax cannot wrap, since i is at most len, and it keeps i + n within the
        // int64_t returned.
        if (n > kMax || n > kMax - i) return errs.invalid_length;  // negative, or overflows
        q = i + n;
        break;
      }
      case 3:
        ++depth;
        break;
      case 4:
        if (depth == 0) return errs.unexpected_end_of_group;
        --depth;
        break;
      case 5:
        q += 4;
        break;
      default:
        return ErrIllegalWireType(key & 7);
    }
    if (depth == 0) return static_cast<int64_t>(q);
  }
  // Reached on empty data, or when the input runs out with a group still open.
  return errors::ErrUnexpectedEOF();
}

}  // namespace ambrel::protort::codec
