// The record contract: what every wire record has, attached by two macros,
// and the helpers of its null-safe getters.
//
// A record is a struct with its schema fields as public data members in
// declaration order. Inside the struct, PROTORT_RECORD(T) declares the record
// operations; the schema package's .cc file defines them with
// PROTORT_RECORD_IMPL(T, info), where `info` is the record's RecordInfo.
// After all records of a header, the package defines each T::ProtoFields()
// (see fields.h).
//
// The binary codec's operations (codec_writer.h, codec_reader.h):
//   Size()                   the exact length of the encoding
//   Marshal()                a new buffer of exactly Size() bytes with the encoding
//   MarshalTo(buf)           the encoding in the first Size() bytes of buf
//   MarshalToSizedBuffer(buf) the encoding in the last Size() bytes of buf,
//                            the bytes in front untouched
//   Unmarshal(data)          decodes data into the record, over what it holds
//   XXX_Size, XXX_Marshal(b, deterministic), XXX_Unmarshal: the same for the
//                            runtime; XXX_Marshal appends the encoding to b
// A buffer shorter than Size() is a precondition violation. The writers
// cannot fail otherwise; their error results stay for the contract's sake.
//
// Records are move-only, with noexcept moves, so that lists of records move
// their elements (and handles onto them stay valid) instead of copying; deep
// copies go through CopyTo. A null record is read through OrZero, which gives
// a shared zero instance:
//
//   protort::OrZero(kv).GetKey()     // "" when kv is null
#ifndef AMBREL_PLATFORM_PROTORT_RECORD_H_
#define AMBREL_PLATFORM_PROTORT_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/errors/error.h"
#include "platform/protort/codec_reader.h"
#include "platform/protort/codec_writer.h"
#include "platform/protort/fields.h"
#include "platform/protort/schema.h"
#include "platform/protort/text.h"
#include "platform/protort/walk.h"

namespace ambrel::protort {

// The shared zero value of T.
template <class T>
const T& Zero() {
  static const T zero{};
  return zero;
}

// `*r`, or the shared zero record when r is null.
template <class T>
const T& OrZero(const T* r) {
  return r != nullptr ? *r : Zero<T>();
}
template <class T>
const T& OrZero(const std::unique_ptr<T>& r) {
  return OrZero(r.get());
}

// The value of one-of member `Alt` (its field `m`) when `v` holds that member,
// else the zero value of the member's type.
//
// (Both getters go through std::visit, a switch over the alternatives: the
// get_if form trips a false uninitialised-use warning of g++ 12 on records
// that a caller default-initialises in the same function.)
template <class Alt, class V, class T>
const T& OneofValue(const V& v, T Alt::*m) {
  return std::visit(
      [m](const auto& alt) -> const T& {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(alt)>, Alt>) {
          return alt.*m;
        } else {
          return Zero<T>();
        }
      },
      v);
}

// The record that one-of member `Alt` refers to when `v` holds that member;
// null for another member, no member, or a member that refers to no record.
template <class Alt, class V, class T>
const T* OneofRecord(const V& v, std::unique_ptr<T> Alt::*m) {
  return std::visit(
      [m](const auto& alt) -> const T* {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(alt)>, Alt>) {
          return (alt.*m).get();
        } else {
          return nullptr;
        }
      },
      v);
}

// The one-of members of R (XXX_OneofWrappers): a new list with the field of
// each member, in schema order.
template <class R>
std::vector<const FieldInfo*> OneofWrappers() {
  std::vector<const FieldInfo*> out;
  for (const FieldInfo& f : kFieldInfos<R>) {
    if (f.oneof_index >= 0) out.push_back(&f);
  }
  return out;
}

// What a record type's definition must satisfy.
template <class T>
constexpr bool CheckRecord() {
  static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>,
                "records move without throwing");
  static_assert(!std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T>,
                "records are copied only through CopyTo");
  static_assert(ValidFieldTable<T>(), "field table: numbers and names distinct, one-ofs in order");
  return true;
}

}  // namespace ambrel::protort

// Declares the record operations inside the struct of record T.
#define PROTORT_RECORD(T)                                                                        \
  T() = default;                                                                                 \
  T(T&&) noexcept = default;                                                                     \
  T& operator=(T&&) noexcept = default;                                                          \
  T(const T&) = delete;                                                                          \
  T& operator=(const T&) = delete;                                                               \
  ~T() = default;                                                                                \
  /* Sets the record to its zero value, releasing its storage. */                                \
  void Reset();                                                                                  \
  /* The compact one-line text form. */                                                          \
  std::string String() const;                                                                    \
  /* The schema file's compressed descriptor and this record's index path. */                    \
  ::ambrel::protort::DescriptorRef Descriptor() const;                                           \
  /* Deep copy into dest; copying onto itself changes nothing. */                                \
  void CopyTo(T& dest) const;                                                                    \
  void XXX_Merge(const T& src);                                                                  \
  /* Records keep no undefined fields: nothing to discard. */                                    \
  void XXX_DiscardUnknown() {}                                                                   \
  static constexpr auto ProtoFields();                                                           \
  static const ::ambrel::protort::RecordInfo& ProtoInfo();                                       \
  /* Deep equality over the field table. */                                                      \
  friend bool operator==(const T& a, const T& b);                                                \
  friend void PrintTo(const T& r, std::ostream* os);                                             \
  /* The binary codec (see the top of record.h). */                                              \
  size_t Size() const;                                                                           \
  ::ambrel::Result<std::vector<uint8_t>> Marshal() const;                                        \
  ::ambrel::Result<size_t> MarshalTo(std::span<uint8_t> buf) const;                              \
  ::ambrel::Result<size_t> MarshalToSizedBuffer(std::span<uint8_t> buf) const;                   \
  ::ambrel::Error Unmarshal(std::span<const uint8_t> data);                                      \
  size_t XXX_Size() const { return Size(); }                                                     \
  ::ambrel::Result<std::vector<uint8_t>> XXX_Marshal(std::vector<uint8_t> b, bool deterministic) \
      const;                                                                                     \
  ::ambrel::Error XXX_Unmarshal(std::span<const uint8_t> b) { return Unmarshal(b); }

// Defines the operations declared by PROTORT_RECORD(T); `info` is T's RecordInfo.
#define PROTORT_RECORD_IMPL(T, info)                                                        \
  static_assert(::ambrel::protort::CheckRecord<T>());                                       \
  const ::ambrel::protort::RecordInfo& T::ProtoInfo() { return info; }                      \
  void T::Reset() {                                                                         \
    T zero;                  /* a named zero record: assigning a temporary trips a false */ \
    *this = std::move(zero); /* uninitialised-use warning of std::variant */                \
  }                                                                                         \
  std::string T::String() const { return ::ambrel::protort::TextString(*this); }            \
  ::ambrel::protort::DescriptorRef T::Descriptor() const {                                  \
    return ::ambrel::protort::DescriptorOf(info);                                           \
  }                                                                                         \
  void T::CopyTo(T& dest) const { ::ambrel::protort::CopyTo(*this, dest); }                 \
  void T::XXX_Merge(const T& src) { ::ambrel::protort::Merge(src, *this); }                 \
  bool operator==(const T& a, const T& b) { return ::ambrel::protort::Equal(a, b); }        \
  void PrintTo(const T& r, std::ostream* os) { *os << r.String(); }                         \
  size_t T::Size() const { return ::ambrel::protort::codec::SizeOf(*this); }                \
  ::ambrel::Result<std::vector<uint8_t>> T::Marshal() const {                               \
    return ::ambrel::protort::codec::Marshal(*this);                                        \
  }                                                                                         \
  ::ambrel::Result<size_t> T::MarshalTo(std::span<uint8_t> buf) const {                     \
    return ::ambrel::protort::codec::MarshalTo(*this, buf);                                 \
  }                                                                                         \
  ::ambrel::Result<size_t> T::MarshalToSizedBuffer(std::span<uint8_t> buf) const {          \
    return ::ambrel::protort::codec::MarshalToSizedBuffer(*this, buf);                      \
  }                                                                                         \
  ::ambrel::Error T::Unmarshal(std::span<const uint8_t> data) {                             \
    return ::ambrel::protort::codec::Unmarshal(*this, data);                                \
  }                                                                                         \
  ::ambrel::Result<std::vector<uint8_t>> T::XXX_Marshal(std::vector<uint8_t> b,             \
                                                        bool /*deterministic*/) const {     \
    return ::ambrel::protort::codec::AppendMarshal(*this, std::move(b));                    \
  }

#endif  // AMBREL_PLATFORM_PROTORT_RECORD_H_
