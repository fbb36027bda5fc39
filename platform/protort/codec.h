// What the binary writer and reader share: field keys, the mapping between
// the C++ value of a varint-coded field and its varint, and the error values
// of a record's schema package.
#ifndef AMBREL_PLATFORM_PROTORT_CODEC_H_
#define AMBREL_PLATFORM_PROTORT_CODEC_H_

#include <cstddef>
#include <cstdint>

#include "platform/protort/fields.h"
#include "platform/protort/registry.h"
#include "platform/protort/schema.h"
#include "platform/protort/wire.h"

namespace ambrel::protort::codec {

// The key of a field: its number and wire type.
constexpr uint64_t Key(int32_t number, WireType wt) {
  return (static_cast<uint64_t>(number) << 3) | static_cast<uint64_t>(wt);
}

// The varint of a varint-coded value: flags as 0 or 1, 32-bit signed values
// and enumerations widened with their sign, sint types zigzag-coded.
template <Type K, class T>
constexpr uint64_t VarintOf(T v) {
  if constexpr (K == Type::kBool) {
    return v ? 1 : 0;
  } else if constexpr (K == Type::kSint32) {
    return wire::Zigzag32(v);
  } else if constexpr (K == Type::kSint64) {
    return wire::Zigzag64(v);
  } else if constexpr (K == Type::kInt32 || K == Type::kEnum || K == Type::kInt64) {
    return static_cast<uint64_t>(static_cast<int64_t>(v));
  } else {
    static_assert(K == Type::kUint32 || K == Type::kUint64);
    return static_cast<uint64_t>(v);
  }
}

// The C++ value of a varint-coded field from the varint's 64 bits (or the
// bits read so far): bits beyond the type's width are dropped.
template <Type K, class T>
constexpr T FromVarint(uint64_t u) {
  if constexpr (K == Type::kBool) {
    return u != 0;
  } else if constexpr (K == Type::kSint32) {
    return wire::Unzigzag32(static_cast<uint32_t>(u));
  } else if constexpr (K == Type::kSint64) {
    return wire::Unzigzag64(u);
  } else if constexpr (K == Type::kInt32 || K == Type::kEnum) {
    return static_cast<T>(static_cast<int32_t>(static_cast<uint32_t>(u)));
  } else {
    return static_cast<T>(u);  // int64, uint64, uint32
  }
}

// The error values of records whose file names none of its own.
const CodecErrors& DefaultCodecErrors();

// The error values of R's schema package.
template <Record R>
const CodecErrors& ErrorsOf() {
  const RecordInfo& info = R::ProtoInfo();
  if (info.file != nullptr && info.file().codec_errors != nullptr)
    return info.file().codec_errors();
  return DefaultCodecErrors();
}

}  // namespace ambrel::protort::codec

#endif  // AMBREL_PLATFORM_PROTORT_CODEC_H_
