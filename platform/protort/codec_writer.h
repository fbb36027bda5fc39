// The binary writer: the exact encoded size of a record and its encoding,
// generic over the field tables.
//
// The encoding lists a record's fields in ascending field number (a one-of at
// the number of its highest member), list elements in list order, each field
// as its key, then a length for length-delimited values, then the value. What
// is written:
//   - numbers, flags and enumerations outside a one-of when not zero (floats:
//     when they compare unequal to zero, so NaN is written and -0 is not);
//     texts and bytes when not empty; packed lists when not empty;
//   - embedded records and identifiers always (an empty one as its key and a
//     zero length);
//   - every list element, a null pointer-list entry as an empty record;
//   - a set one-of member always, whatever its value, but a record member
//     that refers to no record writes nothing.
//
// The buffer is filled from its end towards its start, so every nested record
// is complete before its length is written and no nested size is computed
// while writing. Size is the count that the fill writes, exactly.
#ifndef AMBREL_PLATFORM_PROTORT_CODEC_WRITER_H_
#define AMBREL_PLATFORM_PROTORT_CODEC_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/errors/check.h"
#include "platform/errors/error.h"
#include "platform/protort/codec.h"
#include "platform/protort/fields.h"
#include "platform/protort/slice.h"
#include "platform/protort/walk.h"
#include "platform/protort/wire.h"

namespace ambrel::protort::codec {

template <Record R>
size_t SizeOf(const R& r);
// Writes r's encoding so that it ends just before `end`; returns its first byte.
template <Record R>
uint8_t* Fill(const R& r, uint8_t* end);

namespace internal {

template <uint64_t kKey>
inline uint8_t* PutKey(uint8_t* p) {
  if constexpr (kKey < 0x80) {
    *--p = static_cast<uint8_t>(kKey);
    return p;
  } else {
    return wire::PutVarint(p, kKey);
  }
}

// The size of one length-delimited field of n bytes.
template <uint64_t kKey>
constexpr size_t Delimited(size_t n) {
  return wire::SizeVarint(kKey) + wire::SizeVarint(n) + n;
}

// Writes a length-delimited field whose n value bytes end at `end` and start at `p`.
template <uint64_t kKey>
inline uint8_t* PutDelimited(uint8_t* p, const uint8_t* end) {
  return PutKey<kKey>(wire::PutVarint(p, static_cast<uint64_t>(end - p)));
}

// Size and fill of one number value of schema type K (without its key).
template <Type K, class T>
constexpr size_t NumberSize(T v) {
  constexpr WireType wt = WireTypeOf(K);
  if constexpr (wt == WireType::kFixed64) {
    return 8;
  } else if constexpr (wt == WireType::kFixed32) {
    return 4;
  } else {
    return wire::SizeVarint(VarintOf<K>(v));
  }
}
template <Type K, class T>
inline uint8_t* PutNumber(uint8_t* p, T v) {
  constexpr WireType wt = WireTypeOf(K);
  if constexpr (wt == WireType::kFixed64) {
    return wire::PutFixed64(p, static_cast<uint64_t>(Bits(v)));
  } else if constexpr (wt == WireType::kFixed32) {
    return wire::PutFixed32(p, static_cast<uint32_t>(Bits(v)));
  } else {
    return wire::PutVarint(p, VarintOf<K>(v));
  }
}

// Whether a plain (non-one-of) number field is written.
template <class T>
constexpr bool NumberIsSet(T v) {
  if constexpr (std::is_floating_point_v<T>) {
    return v != 0;  // NaN is set, -0 is not
  } else {
    return v != T{};
  }
}

// One value of field `f` (an EntryAt or MemberAt constant), as a one-of member
// writes it: always.
template <class F, class T>
size_t ValueSize(F /*f*/, const T& v) {
  constexpr const FieldInfo& info = F::kDef.info;
  constexpr uint64_t key = Key(info.number, WireTypeOf(info.type));
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Slice<uint8_t>>) {
    return Delimited<key>(v.size());
  } else {
    return wire::SizeVarint(key) + NumberSize<info.type>(v);
  }
}
template <class F, class T>
uint8_t* PutValue(F /*f*/, uint8_t* p, const T& v) {
  constexpr const FieldInfo& info = F::kDef.info;
  constexpr uint64_t key = Key(info.number, WireTypeOf(info.type));
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Slice<uint8_t>>) {
    const uint8_t* end = p;
    p = wire::PutBytes(p, v.data(), v.size());
    return PutDelimited<key>(p, end);
  } else {
    return PutKey<key>(PutNumber<info.type>(p, v));
  }
}

// A packed list: its value bytes (without key and length).
template <Type K, class T>
size_t PackedBytes(const Slice<T>& list) {
  constexpr WireType wt = WireTypeOf(K);
  if constexpr (wt == WireType::kFixed64) {
    return 8 * list.size();
  } else if constexpr (wt == WireType::kFixed32) {
    return 4 * list.size();
  } else {
    size_t n = 0;
    for (T v : list) n += wire::SizeVarint(VarintOf<K>(v));
    return n;
  }
}
template <Type K, class T>
uint8_t* PutPacked(uint8_t* p, const Slice<T>& list) {
  for (size_t i = list.size(); i-- > 0;) p = PutNumber<K>(p, list.data()[i]);
  return p;
}

// A record value: a nested record, or a list entry that may be null.
template <class T>
size_t NestedSize(const T& v) {
  if constexpr (IsUniquePtr<T>::value) {
    return v ? SizeOf(*v) : 0;
  } else {
    return SizeOf(v);
  }
}
template <uint64_t kKey, class T>
uint8_t* PutNested(uint8_t* p, const T& v) {
  const uint8_t* end = p;
  if constexpr (IsUniquePtr<T>::value) {
    if (v) p = Fill(*v, p);
  } else {
    p = Fill(v, p);
  }
  return PutDelimited<kKey>(p, end);
}

// A one-of member value as written: a record member refers to a record or
// writes nothing; any other set member is written whatever its value.
template <class M, class T>
size_t MemberSize(M m, const T& v) {
  if constexpr (IsUniquePtr<T>::value) {
    constexpr uint64_t key = Key(M::kDef.info.number, WireType::kBytes);
    return v ? Delimited<key>(SizeOf(*v)) : 0;
  } else {
    return ValueSize(m, v);
  }
}
template <class M, class T>
uint8_t* PutMember(M m, uint8_t* p, const T& v) {
  if constexpr (IsUniquePtr<T>::value) {
    constexpr uint64_t key = Key(M::kDef.info.number, WireType::kBytes);
    return v ? PutNested<key>(p, v) : p;
  } else {
    return PutValue(m, p, v);
  }
}

// Size of table entry `e` of r.
template <class R, size_t I>
size_t FieldSize(const R& r, EntryAt<R, I> e) {
  constexpr const auto& def = e.kDef;
  const auto& v = r.*def.member;
  if constexpr (kIsOneof<decltype(def)>) {
    return VisitSetMember(e, v, size_t{0},
                          [](auto m, const auto& value) { return MemberSize(m, value); });
  } else {
    constexpr const FieldInfo& info = def.info;
    constexpr uint64_t key = Key(info.number, info.wire_type());
    using T = std::remove_cvref_t<decltype(v)>;
    if constexpr (info.holding == Holding::kEmbedded) {
      return Delimited<key>(SizeOf(v));
    } else if constexpr (info.holding == Holding::kIdentifier) {
      return Delimited<key>(v.IsEmpty() ? 0 : v.Bytes().size());
    } else if constexpr (info.holding == Holding::kPointerList ||
                         info.holding == Holding::kValueList) {
      size_t n = 0;
      for (const auto& element : v) n += Delimited<key>(NestedSize(element));
      return n;
    } else if constexpr (info.holding == Holding::kScalarList) {
      return v.empty() ? 0 : Delimited<key>(PackedBytes<info.type>(v));
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Slice<uint8_t>>) {
      return v.empty() ? 0 : Delimited<key>(v.size());
    } else {
      return NumberIsSet(v) ? wire::SizeVarint(key) + NumberSize<info.type>(v) : 0;
    }
  }
}

// Writes table entry `e` of r just before p.
template <class R, size_t I>
uint8_t* PutField(const R& r, uint8_t* p, EntryAt<R, I> e) {
  constexpr const auto& def = e.kDef;
  const auto& v = r.*def.member;
  if constexpr (kIsOneof<decltype(def)>) {
    return VisitSetMember(e, v, p,
                          [p](auto m, const auto& value) { return PutMember(m, p, value); });
  } else {
    constexpr const FieldInfo& info = def.info;
    constexpr uint64_t key = Key(info.number, info.wire_type());
    using T = std::remove_cvref_t<decltype(v)>;
    if constexpr (info.holding == Holding::kEmbedded) {
      return PutNested<key>(p, v);
    } else if constexpr (info.holding == Holding::kIdentifier) {
      const uint8_t* end = p;
      if (!v.IsEmpty()) {
        const auto bytes = v.Bytes();
        p = wire::PutBytes(p, bytes.data(), bytes.size());
      }
      return PutDelimited<key>(p, end);
    } else if constexpr (info.holding == Holding::kPointerList ||
                         info.holding == Holding::kValueList) {
      for (size_t i = v.size(); i-- > 0;) p = PutNested<key>(p, v[i]);
      return p;
    } else if constexpr (info.holding == Holding::kScalarList) {
      if (v.empty()) return p;
      const uint8_t* end = p;
      return PutDelimited<key>(PutPacked<info.type>(p, v), end);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Slice<uint8_t>>) {
      return v.empty() ? p : PutValue(e, p, v);
    } else {
      return NumberIsSet(v) ? PutValue(e, p, v) : p;
    }
  }
}

}  // namespace internal

template <Record R>
size_t SizeOf(const R& r) {
  return ForEachEntry<R>(size_t{0},
                         [&r](size_t n, auto e) { return n + internal::FieldSize(r, e); });
}

template <Record R>
uint8_t* Fill(const R& r, uint8_t* end) {
  return ForEachEntry<R, WalkOrder::kDescendingNumber>(
      end, [&r](uint8_t* p, auto e) { return internal::PutField(r, p, e); });
}

// The record operations of the writer.

namespace internal {

// Writes r's encoding of n bytes (its size) so that it ends at `end`.
template <Record R>
void FillSized(const R& r, uint8_t* end, size_t n) {
  const uint8_t* start = Fill(r, end);
  AMBREL_CHECK(start == end - n, "record changed between its size and its encoding");
}

// r's size, which `buf` must hold.
template <Record R>
size_t SizeWithin(const R& r, std::span<uint8_t> buf) {
  const size_t n = SizeOf(r);
  AMBREL_CHECK(buf.size() >= n, "buffer shorter than the record's size");
  return n;
}

}  // namespace internal

// A new buffer of exactly the encoded size, holding the encoding.
template <Record R>
Result<std::vector<uint8_t>> Marshal(const R& r) {
  const size_t n = SizeOf(r);
  std::vector<uint8_t> out(n);
  internal::FillSized(r, out.data() + n, n);
  return out;
}

// Writes the encoding into the first Size bytes of `buf`, which must hold them.
template <Record R>
Result<size_t> MarshalTo(const R& r, std::span<uint8_t> buf) {
  const size_t n = internal::SizeWithin(r, buf);
  internal::FillSized(r, buf.data() + n, n);
  return n;
}

// Writes the encoding into the last Size bytes of `buf`, which must hold
// them; the bytes in front are not touched. Returns the count written.
template <Record R>
Result<size_t> MarshalToSizedBuffer(const R& r, std::span<uint8_t> buf) {
  const size_t n = internal::SizeWithin(r, buf);
  internal::FillSized(r, buf.data() + buf.size(), n);
  return n;
}

// `b` followed by the record's encoding (in both of the runtime's modes: the
// encoding has no maps, so it is deterministic either way).
template <Record R>
Result<std::vector<uint8_t>> AppendMarshal(const R& r, std::vector<uint8_t> b) {
  const size_t n = SizeOf(r);
  const size_t old = b.size();
  b.resize(old + n);
  internal::FillSized(r, b.data() + old + n, n);
  return b;
}

}  // namespace ambrel::protort::codec

#endif  // AMBREL_PLATFORM_PROTORT_CODEC_WRITER_H_
