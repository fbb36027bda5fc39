// The record and list rules of the JSON decoder (decoder.h), as templates over
// the typed field tables. Internal to the decoder.
//
// ReadObject<R> reads the keys of one object into a record of type R: each
// key is matched against R's table (NextKey) and its value read by the
// reader of what it names (ReadField, ReadMember, ReadOneofName); a field
// that holds records reads each of their objects with ReadObject of the
// record's type. The recursion goes no deeper than the nesting bound, and
// each of its levels keeps to two small frames, the object's and the field's:
// the matching of keys, the making of records and the building of failures
// are calls that have returned before the reading goes down.
//
// Every step reads whole values, also when they fail, so that an object can
// be read to its end after a failed value. A failed value is not reported at
// once: each object keeps the failures of its fields, members and keys as
// pending entries (the top of Context::pending), replaces an entry when a
// later key gives its field a new value, and at its end gives the one that
// comes first in the reporting order of decoder.h. Reading that fails nowhere
// allocates nothing for this.
#ifndef AMBREL_MODEL_AWIRE_DECODER_INTERNAL_H_
#define AMBREL_MODEL_AWIRE_DECODER_INTERNAL_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/awire/type_error.h"
#include "model/awire/values.h"
#include "platform/errors/error.h"
#include "platform/json/reader.h"
#include "platform/protort/codec_reader.h"
#include "platform/protort/fields.h"
#include "platform/protort/nesting.h"
#include "platform/protort/slice.h"
#include "platform/protort/walk.h"

namespace ambrel::awire::internal {

// Where a pending failure stands in the reporting order.
enum class Phase : uint8_t { kField, kMember, kUnknownKey };

struct Pending {
  uint32_t slot = 0;  // the field, member or one-of name, or the unknown key's
  Phase phase = Phase::kField;
  uint32_t order = 0;  // declaration position (kField) or key position (kMember, kUnknownKey)
  Error err{};
};

// Per document.
struct Context {
  bool allow_unknown = false;
  std::string scratch;           // decoded keys and byte texts; valid until the next use
  std::vector<Pending> pending;  // the failures of the objects being read, innermost last
};

// A record's slots: its fields and one-of members in the order of
// kFieldInfos, then its one-ofs' own names; the slot after them is its
// object's first unknown key.
template <class R>
inline constexpr size_t kSlotCount =
    protort::kFieldInfos<R>.size() + protort::kOneofInfos<R>.size();

// Per object being read, of a record with kSlots slots; the bits are by slot.
template <size_t kSlots>
struct ObjectState {
  size_t base = 0;                  // where this object's entries start in Context::pending
  int depth = 0;                    // of the record, the document's being 0
  uint32_t position = 0;            // of the key being read
  std::bitset<kSlots> json_seen{};  // read under their JSON name
  std::bitset<kSlots> decoded{};    // read at least once
  std::bitset<kSlots> failed{};     // with a pending entry
  bool unknown_seen = false;
};

template <class R>
using State = ObjectState<kSlotCount<R>>;

// Records the outcome of reading a slot's value, given whether the slot has a
// pending entry above `base`: a failure replaces that entry (or adds one),
// success removes it. Returns whether the slot has one now.
bool Settle(Context& ctx, size_t base, uint32_t slot, Phase phase, uint32_t order, Error&& err,
            bool failed);

// The failure to report of the object whose entries start at `base`, if any;
// removes its entries.
Error Conclude(Context& ctx, size_t base);

// Settles a slot's outcome, which costs nothing for a success on a slot that
// has no pending failure.
template <size_t kSlots>
void Outcome(Context& ctx, ObjectState<kSlots>& st, uint32_t slot, Phase phase, uint32_t order,
             Error&& err) {
  if (err || st.failed[slot]) {
    st.failed[slot] = Settle(ctx, st.base, slot, phase, order, std::move(err), st.failed[slot]);
  }
}

// Whether a key under this field's name is to be read: false (the value is
// then skipped) for the schema name once the JSON name has been read.
template <size_t kSlots>
bool TakeKey(ObjectState<kSlots>& st, uint32_t slot, bool under_json_name) {
  if (under_json_name) {
    st.json_seen[slot] = true;
    return true;
  }
  return !st.json_seen[slot];
}

// Values that are or hold records.
template <class T>
inline constexpr bool kHoldsRecords =
    protort::Record<T> || protort::IsUniquePtr<T>::value || protort::IsVector<T>::value;

// A field's value given a second time starts again from zero.
template <class T>
void ResetValue(T& v) {
  if constexpr (protort::Record<T>) {
    v.Reset();
  } else if constexpr (protort::IsVector<T>::value) {
    T().swap(v);
  }
  // Every other kind of value is written whole by its rule.
}

// A packed list of numbers; null gives a null list, [] an empty one.
template <class N>
Error DecodePacked(json::Reader& r, protort::Slice<N>& dst, const FieldRef& at) {
  const json::Kind kind = r.Peek();
  if (kind == json::Kind::kNull) {
    r.ReadNull();
    dst = protort::Slice<N>();
    return Error();
  }
  if (kind != json::Kind::kArray) return TypeErrorAt(at, kind, r.Skip());
  FieldRef element = at;
  element.element = true;
  std::vector<N> values;
  Error err = ReadElements(r, [&] {
    N v{};
    Error e;
    if constexpr (std::is_floating_point_v<N>) {
      e = DecodeFloat(r, v, element);
    } else {
      e = DecodeInt(r, v, element);
    }
    values.push_back(v);
    return e;
  });
  if (!err) dst = protort::Slice<N>::FromVector(std::move(values));
  return err;
}

// A value that holds no record, by the rule of its C++ type and its field.
template <class T>
Error DecodeValue(Context& ctx, json::Reader& r, T& dst, const FieldRef& at) {
  static_assert(!kHoldsRecords<T>, "records are read by ReadRecord and ReadRecordList");
  if constexpr (std::is_same_v<T, protort::Slice<uint8_t>>) {
    return DecodeBytes(r, dst, ctx.scratch, at);
  } else if constexpr (protort::IsSlice<T>::value) {
    return DecodePacked(r, dst, at);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return DecodeString(r, dst, at);
  } else if constexpr (protort::IdentifierValue<T>) {
    return dst.UnmarshalJSON(r.Skip());
  } else if constexpr (std::is_enum_v<T>) {
    int32_t v = static_cast<int32_t>(dst);
    Error err = DecodeEnum(r, v, at);
    dst = static_cast<T>(v);
    return err;
  } else if constexpr (std::is_same_v<T, bool>) {
    return DecodeBool(r, dst, at);
  } else if constexpr (std::is_floating_point_v<T>) {
    return DecodeFloat(r, dst, at);
  } else {
    static_assert(std::is_integral_v<T>, "no JSON rule for this field type");
    return DecodeInt(r, dst, at);
  }
}

template <protort::Record R>
Error ReadObject(Context& ctx, json::Reader& r, R& dst, int depth);

// Whether a record of type T at `depth` stays within the binary reader's
// bound, so that every tree this reader returns reads back from its binary
// form.
template <protort::Record T>
constexpr bool Fits(int depth) {
  return protort::FitsAtDepth<T>(depth, protort::codec::kMaxDecodeDepth);
}

// The failures of the values of F (an EntryAt or MemberAt) that hold
// records, built out of line so that the frames of the recursion stay small.
//
// A record value of kind `found`, which is skipped.
template <class F>
[[gnu::noinline, gnu::cold]] Error RecordValueError(json::Reader& r, json::Kind found) {
  return TypeErrorAt(FieldRef{&F::RecordType::ProtoInfo, &F::kDef.info}, found, r.Skip());
}
// A record that would lie deeper than the bound; its value is skipped.
[[gnu::noinline, gnu::cold]] Error NestingTooDeep(json::Reader& r);
// Skips the rest of the array being read.
void SkipElements(json::Reader& r);
// An element of kind `found` of F's list: a kind that gives no record, or
// (an object or null) a record too deep. It and the rest of the list are
// skipped.
template <class F>
[[gnu::noinline, gnu::cold]] Error ElementError(json::Reader& r, json::Kind found) {
  Error err =
      found == json::Kind::kObject || found == json::Kind::kNull
          ? NestingTooDeep(r)
          : TypeErrorAt(FieldRef{&F::RecordType::ProtoInfo, &F::kDef.info, true}, found, r.Skip());
  SkipElements(r);
  return err;
}

// The record of F, at `depth`: an object, or null for the zero record;
// anything else fails. A record that would lie deeper than the bound fails,
// whatever the value.
template <class F, protort::Record T>
[[gnu::always_inline]] inline Error ReadRecord(Context& ctx, json::Reader& r, T& dst, int depth) {
  if (!Fits<T>(depth)) return NestingTooDeep(r);
  const json::Kind kind = r.Peek();
  if (kind == json::Kind::kObject) return ReadObject(ctx, r, dst, depth);
  if (kind == json::Kind::kNull) {
    r.ReadNull();
    return Error();
  }
  return RecordValueError<F>(r, kind);
}

// A new last entry of a list of records.
template <class T>
[[gnu::noinline]] auto& AddElement(std::vector<T>& list) {
  if constexpr (protort::IsUniquePtr<T>::value) {
    return *list.emplace_back(std::make_unique<typename T::element_type>());
  } else {
    return list.emplace_back();
  }
}

// The list of records of F, at `depth`: an array, or null for an empty list.
// A null element gives an empty record: every entry of a list refers to a
// record. After a failed element the rest is skipped.
template <class F, class T>
[[gnu::always_inline]] inline Error ReadRecordList(Context& ctx, json::Reader& r,
                                                   std::vector<T>& list, int depth) {
  const json::Kind kind = r.Peek();
  if (kind == json::Kind::kNull) {
    r.ReadNull();
    return Error();
  }
  if (kind != json::Kind::kArray) return RecordValueError<F>(r, kind);
  r.BeginArray();
  while (r.NextElement()) {
    const json::Kind element_kind = r.Peek();
    if (element_kind != json::Kind::kObject && element_kind != json::Kind::kNull) {
      return ElementError<F>(r, element_kind);
    }
    auto& element = AddElement(list);
    if (!Fits<std::remove_reference_t<decltype(element)>>(depth)) {  // null too
      return ElementError<F>(r, element_kind);
    }
    if (element_kind == json::Kind::kNull) {
      r.ReadNull();
    } else if (Error err = ReadObject(ctx, r, element, depth)) {
      SkipElements(r);
      return err;
    }
  }
  return Error();
}

// The value of F (an EntryAt or MemberAt) in a record at `depth`, by the rule
// of its C++ type and its field.
template <class F, class T>
[[gnu::always_inline]] inline Error ReadValue(Context& ctx, json::Reader& r, T& value, int depth) {
  if constexpr (protort::Record<T>) {
    return ReadRecord<F>(ctx, r, value, depth + 1);
  } else if constexpr (protort::IsVector<T>::value) {
    return ReadRecordList<F>(ctx, r, value, depth + 1);
  } else {
    return DecodeValue(ctx, r, value, FieldRef{&F::RecordType::ProtoInfo, &F::kDef.info});
  }
}

// The readers of one key's value into a record of type R, one per field,
// member and one-of name.
template <class R>
using ValueReader = void (*)(Context&, json::Reader&, R&, State<R>&);

// Plain field E (an EntryAt).
template <class E, class R = typename E::RecordType>
void ReadField(Context& ctx, json::Reader& r, R& dst, State<R>& st) {
  constexpr uint32_t slot = E::kInfoIndex;
  auto& value = dst.*E::kDef.member;
  if (st.decoded[slot]) ResetValue(value);
  st.decoded[slot] = true;
  Outcome(ctx, st, slot, Phase::kField, E::kIndex, ReadValue<E>(ctx, r, value, st.depth));
}

// Sets one-of member M (a MemberAt) of `dst` in place of the member held, and
// gives its value.
template <class M, class R>
auto& SetMember(R& dst) {
  using Alt = typename std::remove_cvref_t<decltype(M::kDef)>::Alternative;
  return (dst.*M::kOneof.member).template emplace<Alt>().*M::kDef.member;
}

// The same for a member that refers to a record, out of line: it gets a new
// record, which is given. (Null too gives one: such a member always has a
// record.)
template <class M, class R>
[[gnu::noinline]] auto& SetRecordMember(R& dst) {
  auto& value = SetMember<M>(dst);
  value = std::make_unique<typename std::remove_cvref_t<decltype(value)>::element_type>();
  return *value;
}

// One-of member M (a MemberAt): it replaces the member held.
template <class M, class R = typename M::RecordType>
void ReadMember(Context& ctx, json::Reader& r, R& dst, State<R>& st) {
  using T = typename std::remove_cvref_t<decltype(M::kDef)>::ValueType;
  if constexpr (protort::IsUniquePtr<T>::value) {
    Outcome(ctx, st, M::kInfoIndex, Phase::kMember, st.position,
            ReadValue<M>(ctx, r, SetRecordMember<M>(dst), st.depth));
  } else {
    Outcome(ctx, st, M::kInfoIndex, Phase::kMember, st.position,
            ReadValue<M>(ctx, r, SetMember<M>(dst), st.depth));
  }
}

// The own name of one-of E (an EntryAt): null does nothing, anything else
// fails.
template <class E, class R = typename E::RecordType>
void ReadOneofName(Context& ctx, json::Reader& r, R&, State<R>& st) {
  constexpr uint32_t slot = protort::kFieldInfos<R>.size() + E::kDef.index;
  Error err;
  const json::Kind kind = r.Peek();
  if (kind == json::Kind::kNull) {
    r.ReadNull();
  } else {
    err = TypeErrorAt(FieldRef{&R::ProtoInfo, nullptr, false, E::kDef.name}, kind, r.Skip());
  }
  Outcome(ctx, st, slot, Phase::kField, E::kIndex, std::move(err));
}

// How `key` names a field (or member): 0 not at all, 1 by its schema name,
// 2 by its JSON name.
int NameMatch(std::string_view key, const protort::FieldInfo& info);

// Reads keys of the object being read until one is to be read into R, and
// gives the reader of its value; none at the object's end. A one-of's members
// are tried before its own name. The value of a key that is not to be read
// is skipped: of a schema name after the JSON name (TakeKey), or of a key
// that names nothing, which is noted as the object's unknown key unless
// unknown keys are allowed or one was noted before.
template <class R>
[[gnu::noinline]] ValueReader<R> NextKey(Context& ctx, json::Reader& r, State<R>& st) {
  std::string_view raw_key;
  for (; r.NextKey(raw_key); ++st.position) {
    const std::string_view key = json::Unescape(raw_key, ctx.scratch);
    ValueReader<R> read = nullptr;
    bool named = false;
    const auto match = [&](const auto& field, ValueReader<R> reader) {
      const int how = NameMatch(key, field.kDef.info);
      if (how == 0) return true;
      named = true;
      if (TakeKey(st, field.kInfoIndex, how == 2)) read = reader;
      return false;
    };
    protort::ForEachEntry<R>([&](auto e) {
      if constexpr (protort::kIsOneof<decltype(e.kDef)>) {
        const bool member = !protort::ForEachMember(
            e, [&](auto mem) { return match(mem, &ReadMember<decltype(mem)>); });
        if (member) return false;
        if (key != e.kDef.name) return true;
        named = true;
        read = &ReadOneofName<decltype(e)>;
        return false;
      } else {
        return match(e, &ReadField<decltype(e)>);
      }
    });
    if (read != nullptr) return read;
    if (!named && !ctx.allow_unknown && !st.unknown_seen) {
      st.unknown_seen = true;
      Settle(ctx, st.base, kSlotCount<R>, Phase::kUnknownKey, st.position,
             UnknownFieldError(key, R::ProtoInfo()), false);
    }
    r.Skip();
  }
  return nullptr;
}

// The object that comes next, read into `dst`, a record at `depth`, by the
// record rules.
template <protort::Record R>
Error ReadObject(Context& ctx, json::Reader& r, R& dst, int depth) {
  State<R> st{ctx.pending.size(), depth};
  r.BeginObject();
  while (const ValueReader<R> read = NextKey<R>(ctx, r, st)) {
    read(ctx, r, dst, st);
    ++st.position;
  }
  if (ctx.pending.size() == st.base) return Error();
  return Conclude(ctx, st.base);
}

// A record: an object, or null for the zero record.
template <protort::Record R>
Error DecodeRecord(Context& ctx, json::Reader& r, R& dst, const FieldRef& at) {
  static_assert(Fits<R>(0));
  const json::Kind kind = r.Peek();
  if (kind == json::Kind::kObject) return ReadObject(ctx, r, dst, 0);
  if (kind == json::Kind::kNull) {
    r.ReadNull();
    return Error();
  }
  return TypeErrorAt(at, kind, r.Skip());
}

}  // namespace ambrel::awire::internal

#endif  // AMBREL_MODEL_AWIRE_DECODER_INTERNAL_H_
