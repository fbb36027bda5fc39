// The binary reader, generic over the field tables.
//
// Decode reads one record's encoding into an existing record and merges it
// into what the record holds: a scalar, text or bytes field takes the last
// occurrence; an embedded record decodes each occurrence over its current
// state; every list occurrence appends (a zeroed element, then decoded into);
// packed number lists accept packed runs and single elements alike; a one-of
// occurrence replaces the set member with a new one (a record member only
// when its record decoded without error). Fields the record does not define
// are skipped and dropped. Nothing decoded refers into the input.
//
// The first error ends the read and is returned unchanged through every
// level; nothing is rolled back, so the record keeps what was read before it,
// including a list element read only in part. Lengths are checked against
// the remaining input before anything is made, and records nested deeper than
// kMaxDecodeDepth below the one being read, counting the embedded records
// that every record holds (nesting.h), fail with ErrNestingTooDeep().
#ifndef AMBREL_PLATFORM_PROTORT_CODEC_READER_H_
#define AMBREL_PLATFORM_PROTORT_CODEC_READER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/errors/error.h"
#include "platform/protort/codec.h"
#include "platform/protort/fields.h"
#include "platform/protort/nesting.h"
#include "platform/protort/registry.h"
#include "platform/protort/slice.h"
#include "platform/protort/walk.h"
#include "platform/protort/wire.h"

namespace ambrel::protort::codec {

inline constexpr int kMaxDecodeDepth = 100;

// "proto: records nested more than 100 levels deep".
const Error& ErrNestingTooDeep();

// The errors that name a record or field (made anew at each failure).
// `field` is the field's schema name; the text names its in-memory name.
Error ErrWrongWireType(std::string_view field, uint64_t wire_type);
Error ErrEndGroup(std::string_view record);
Error ErrIllegalTag(std::string_view record, int32_t number, uint64_t wire_type);
Error ErrIllegalWireType(uint64_t wire_type);

// The number of bytes of the field that starts `data` (key included; a group
// up to and including the key that closes it), or an error: the package's
// integer-overflow, invalid-length or unexpected-end-of-group error, "unexpected
// EOF", or "proto: illegal wireType %d". A 64-bit, 32-bit or length-delimited
// value at the outer level is not checked against the end of `data`.
Result<int64_t> Skip(std::span<const uint8_t> data, const CodecErrors& errs);

template <Record R>
Error Decode(R& r, const uint8_t* data, size_t len, int depth);

namespace internal {

// What a primitive read reports; the record's reader turns it into an Error.
enum class Status : uint8_t { kOk, kEof, kOverflow, kInvalidLength };

// Reads the varint at data[i..len) into `out`, moving i past it. On failure
// `out` holds the bits of the bytes read before it.
inline Status ReadVarint(const uint8_t* data, size_t len, size_t& i, uint64_t& out) {
  out = 0;
  for (unsigned shift = 0;; shift += 7) {
    if (shift >= 64) return Status::kOverflow;
    if (i >= len) return Status::kEof;
    const uint8_t b = data[i++];
    out |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (b < 0x80) return Status::kOk;
  }
}

// Reads a length and checks the field's end: on kOk, data[i..i+n) is the field.
inline Status ReadLength(const uint8_t* data, size_t len, size_t& i, size_t& n) {
  uint64_t v;
  if (Status st = ReadVarint(data, len, i, v); st != Status::kOk) return st;
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (v > kMax || v > kMax - i) return Status::kInvalidLength;  // negative, or the end overflows
  if (v > len - i) return Status::kEof;
  n = static_cast<size_t>(v);
  return Status::kOk;
}

template <Record R>
Error ToError(Status st) {
  switch (st) {
    case Status::kOk:
      return Error();
    case Status::kEof:
      return errors::ErrUnexpectedEOF();
    case Status::kOverflow:
      return ErrorsOf<R>().int_overflow;
    case Status::kInvalidLength:
      break;
  }
  return ErrorsOf<R>().invalid_length;
}

// The reading position within one record's bytes.
struct Input {
  const uint8_t* data;
  size_t len;
  size_t i;
  int depth;
};

// Reads one number of schema type K (wire type already checked) into `out`.
// On failure `out` holds what a partial read leaves (see ReadField).
template <Type K, class T>
Status ReadNumber(Input& in, T& out) {
  constexpr WireType wt = WireTypeOf(K);
  if constexpr (wt == WireType::kFixed64 || wt == WireType::kFixed32) {
    constexpr size_t n = wt == WireType::kFixed64 ? 8 : 4;
    if (in.len - in.i < n) return Status::kEof;
    if constexpr (n == 8) {
      const uint64_t bits = wire::LoadFixed64(in.data + in.i);
      if constexpr (std::is_floating_point_v<T>) {
        out = std::bit_cast<T>(bits);
      } else {
        out = static_cast<T>(bits);
      }
    } else {
      const uint32_t bits = wire::LoadFixed32(in.data + in.i);
      if constexpr (std::is_floating_point_v<T>) {
        out = std::bit_cast<T>(bits);
      } else {
        out = static_cast<T>(bits);
      }
    }
    in.i += n;
    return Status::kOk;
  } else {
    uint64_t u;
    Status st;
    if (in.i < in.len && in.data[in.i] < 0x80) {  // the common one-byte varint
      u = in.data[in.i++];
      st = Status::kOk;
    } else {
      st = ReadVarint(in.data, in.len, in.i, u);
    }
    out = FromVarint<K, T>(u);
    return st;
  }
}

// Reads a plain number field. Integer fields are cleared first and keep what
// a failed read leaves (a varint's bits read so far, 0 for missing fixed
// bytes); flags, zigzag-coded numbers and floats change only on success.
template <Type K, class T>
Status ReadPlainNumber(Input& in, T& field) {
  constexpr bool kPartial =
      !std::is_floating_point_v<T> && K != Type::kBool && K != Type::kSint32 && K != Type::kSint64;
  if constexpr (kPartial) {
    field = T{};
    return ReadNumber<K>(in, field);
  } else {
    T v{};
    const Status st = ReadNumber<K>(in, v);
    if (st == Status::kOk) field = v;
    return st;
  }
}

// Reads the bytes of a length-delimited field: on kOk, `bytes` is the field's value.
inline Status ReadDelimited(Input& in, std::span<const uint8_t>& bytes) {
  size_t n = 0;
  if (Status st = ReadLength(in.data, in.len, in.i, n); st != Status::kOk) return st;
  bytes = {in.data + in.i, n};
  in.i += n;
  return Status::kOk;
}

// Decodes a nested record from `bytes`, one level deeper.
template <Record T>
Error DecodeNested(T& r, std::span<const uint8_t> bytes, int depth) {
  return Decode(r, bytes.data(), bytes.size(), depth + 1);
}

// Appends the elements of a packed run of schema type K to `list`.
template <Record R, Type K, class T>
Error ReadPackedRun(Input& in, Slice<T>& list) {
  std::span<const uint8_t> run;
  if (Status st = ReadDelimited(in, run); st != Status::kOk) return ToError<R>(st);
  constexpr WireType wt = WireTypeOf(K);
  size_t count = 0;
  if constexpr (wt == WireType::kFixed64) {
    count = run.size() / 8;
  } else if constexpr (wt == WireType::kFixed32) {
    count = run.size() / 4;
  } else {
    for (uint8_t b : run) count += b < 0x80 ? 1 : 0;
  }
  // Elements are read within the run only: one that would pass its end is refused.
  Input sub{run.data(), run.size(), 0, in.depth};
  std::vector<T> fresh;
  const bool replace = list.empty() && count != 0;
  if (replace) fresh.reserve(count);
  Status st = Status::kOk;
  while (sub.i < sub.len) {
    T v{};
    st = ReadNumber<K>(sub, v);
    if (st != Status::kOk) break;
    if (replace) {
      fresh.push_back(v);
    } else {
      list.push_back(v);
    }
  }
  if (replace) list = Slice<T>::FromVector(std::move(fresh));
  return ToError<R>(st);
}

// Reads one occurrence of plain table entry `e` of R (its wire type `wt`).
template <Record R, size_t I>
Error ReadField(R& r, Input& in, uint64_t wt, EntryAt<R, I> e) {
  constexpr const FieldInfo& info = e.kDef.info;
  auto& v = r.*e.kDef.member;
  using T = std::remove_cvref_t<decltype(v)>;
  if constexpr (info.holding == Holding::kScalarList) {
    constexpr WireType element = WireTypeOf(info.type);
    if (wt == static_cast<uint64_t>(WireType::kBytes)) return ReadPackedRun<R, info.type>(in, v);
    if (wt != static_cast<uint64_t>(element)) return ErrWrongWireType(info.name, wt);
    typename T::value_type number{};
    if (Status st = ReadNumber<info.type>(in, number); st != Status::kOk) return ToError<R>(st);
    v.push_back(number);
    return Error();
  } else {
    if (wt != static_cast<uint64_t>(info.wire_type())) return ErrWrongWireType(info.name, wt);
    if constexpr (info.wire_type() != WireType::kBytes) {
      return ToError<R>(ReadPlainNumber<info.type>(in, v));
    } else {
      std::span<const uint8_t> bytes;
      if (Status st = ReadDelimited(in, bytes); st != Status::kOk) return ToError<R>(st);
      if constexpr (info.holding == Holding::kEmbedded) {
        return DecodeNested(v, bytes, in.depth);
      } else if constexpr (info.holding == Holding::kIdentifier) {
        return v.Unmarshal(bytes);
      } else if constexpr (info.holding == Holding::kPointerList) {
        v.push_back(std::make_unique<typename T::value_type::element_type>());
        return DecodeNested(*v.back(), bytes, in.depth);
      } else if constexpr (info.holding == Holding::kValueList) {
        v.emplace_back();
        return DecodeNested(v.back(), bytes, in.depth);
      } else if constexpr (std::is_same_v<T, std::string>) {
        v.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return Error();
      } else {
        static_assert(std::is_same_v<T, Slice<uint8_t>>);
        v = Slice<uint8_t>(bytes);
        return Error();
      }
    }
  }
}

// Reads one occurrence of one-of member `member` of R: a new member replaces
// the set one once its value has been read.
template <Record R, size_t I, size_t J>
Error ReadField(R& r, Input& in, uint64_t wt, MemberAt<R, I, J> member) {
  constexpr const auto& m = member.kDef;
  using Alt = typename std::remove_cvref_t<decltype(m)>::Alternative;
  using T = typename std::remove_cvref_t<decltype(m)>::ValueType;
  auto& variant = r.*member.kOneof.member;
  if (wt != static_cast<uint64_t>(m.info.wire_type())) return ErrWrongWireType(m.info.name, wt);
  T value{};
  if constexpr (m.info.wire_type() != WireType::kBytes) {
    if (Status st = ReadNumber<m.info.type>(in, value); st != Status::kOk) return ToError<R>(st);
  } else {
    std::span<const uint8_t> bytes;
    if (Status st = ReadDelimited(in, bytes); st != Status::kOk) return ToError<R>(st);
    if constexpr (IsUniquePtr<T>::value) {
      value = std::make_unique<typename T::element_type>();
      if (Error err = DecodeNested(*value, bytes, in.depth)) return err;
    } else if constexpr (std::is_same_v<T, std::string>) {
      value.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } else {
      static_assert(std::is_same_v<T, Slice<uint8_t>>);
      value = Slice<uint8_t>(bytes);
    }
  }
  variant.template emplace<Alt>().*m.member = std::move(value);
  return Error();
}

// Skips the unknown field that starts at `start`.
template <Record R>
Error SkipUnknown(Input& in, size_t start) {
  auto [n, err] = Skip({in.data + start, in.len - start}, ErrorsOf<R>());
  if (err) return err;
  if (n < 0) return ErrorsOf<R>().invalid_length;
  if (static_cast<uint64_t>(n) > in.len - start) return errors::ErrUnexpectedEOF();
  in.i = start + static_cast<size_t>(n);
  return Error();
}

}  // namespace internal

template <Record R>
Error Decode(R& r, const uint8_t* data, size_t len, int depth) {
  if (!FitsAtDepth<R>(depth, kMaxDecodeDepth)) return ErrNestingTooDeep();
  internal::Input in{data, len, 0, depth};
  while (in.i < in.len) {
    const size_t start = in.i;
    uint64_t key;
    if (data[in.i] < 0x80) {
      key = data[in.i++];
    } else if (auto st = internal::ReadVarint(data, len, in.i, key); st != internal::Status::kOk) {
      return internal::ToError<R>(st);
    }
    const uint64_t wt = key & 7;
    const auto number = static_cast<int32_t>(static_cast<uint32_t>(key >> 3));
    if (wt == 4) return ErrEndGroup(R::ProtoInfo().name());
    if (number <= 0) return ErrIllegalTag(R::ProtoInfo().name(), number, wt);
    Error err;
    const bool known = DispatchFieldNumber<R>(
        number, [&](auto field) { err = internal::ReadField(r, in, wt, field); });
    if (!known) err = internal::SkipUnknown<R>(in, start);
    if (err) return err;
  }
  return Error();
}

// The record operation Unmarshal.
template <Record R>
Error Unmarshal(R& r, std::span<const uint8_t> data) {
  return Decode(r, data.data(), data.size(), 0);
}

}  // namespace ambrel::protort::codec

#endif  // AMBREL_PLATFORM_PROTORT_CODEC_READER_H_
