// What the binary writer and reader share: compile-time access to a record's
// field table, field keys, and the mapping between the C++ value of a scalar
// field and its wire form.
#ifndef AMBREL_PLATFORM_PROTORT_CODEC_H_
#define AMBREL_PLATFORM_PROTORT_CODEC_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/protort/fields.h"
#include "platform/protort/registry.h"
#include "platform/protort/schema.h"
#include "platform/protort/wire.h"

namespace ambrel::protort::codec {

// Entry I of R's field table, and member J of a one-of entry, as constants.
template <class R, size_t I>
inline constexpr const auto& kDef = std::get<I>(kFields<R>);
template <class R, size_t I, size_t J>
inline constexpr const auto& kMember = std::get<J>(kDef<R, I>.members);

template <class R, size_t I>
using DefType = std::remove_cvref_t<decltype(kDef<R, I>)>;

// The FieldInfo of entry I (of member J of one-of entry I) as a type, for
// templates that take one field.
template <class R, size_t I>
struct FieldAt {
  static constexpr const FieldInfo& info = kDef<R, I>.info;
};
template <class R, size_t I, size_t J>
struct MemberAt {
  static constexpr const FieldInfo& info = kMember<R, I, J>.info;
};

template <class R, size_t I>
inline constexpr size_t kMemberCount = std::tuple_size_v<decltype(DefType<R, I>::members)>;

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

// The bits of a fixed-width value (doubles and floats: their IEEE 754 pattern).
template <class T>
constexpr auto FixedBits(T v) {
  if constexpr (sizeof(T) == 8) {
    return std::bit_cast<uint64_t>(v);
  } else {
    return std::bit_cast<uint32_t>(v);
  }
}
template <class T, class U>
constexpr T FromFixedBits(U bits) {
  return std::bit_cast<T>(bits);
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
