// The record and list rules of the JSON decoder (decoder.h), as templates over
// the typed field tables. Internal to the decoder.
//
// Nesting without recursion: each object being read has a Frame on an
// explicit stack, and its record type's object function (ReadObject<R>)
// reads keys until a value holds a nested record; it then returns, asking the
// driver (ReadNested) to read that object on a new frame and to call it again
// with the outcome. Everything that holds no record is read in place.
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
  uint32_t slot = 0;  // the field, member or one-of name, or kUnknownSlot
  Phase phase = Phase::kField;
  uint32_t order = 0;  // declaration position (kField) or key position (kMember, kUnknownKey)
  Error err{};
};

// The slot of an object's first unknown key.
inline constexpr uint32_t kUnknownSlot = 63;

// Per object being read. Bits are by slot: a record's fields and one-of
// members in the order of kFieldInfos, then its one-ofs' own names.
struct ObjectState {
  size_t base = 0;         // where this object's entries start in Context::pending
  uint32_t position = 0;   // of the key being read
  uint64_t json_seen = 0;  // read under their JSON name
  uint64_t decoded = 0;    // read at least once
  uint64_t failed = 0;     // with a pending entry
  bool unknown_seen = false;
};

struct Context;
struct Frame;

// What a reading step asks for next: with `push` set, that the object that
// comes next in the input be read into `record` by `push`, after which the
// asking frame is called again with that object's outcome; otherwise that the
// step is over (an entry: read whole; an object's function: the object has
// ended, with the outcome `err`).
struct Next;
using ObjectFn = Next (*)(Context&, json::Reader&, Frame&, Error child);

struct Next {
  ObjectFn push = nullptr;
  void* record = nullptr;
  Error err{};
};

// One object being read: the record it fills and how far it has got. While a
// nested record is being read, `resume` continues the entry that holds it.
struct Frame {
  ObjectFn object = nullptr;
  void* record = nullptr;
  ObjectState st{};
  ObjectFn resume = nullptr;
  Error list_err{};  // the first failure in the list of records being read
};

// Per document.
struct Context {
  bool allow_unknown = false;
  std::string scratch;           // decoded keys and byte texts; valid until the next use
  std::vector<Pending> pending;  // the failures of the objects being read, innermost last
  std::vector<Frame> frames;     // the objects being read, innermost last
};

// Reads the object that comes next into `record` with `object` and every
// record nested in it, each on a frame of ctx.frames: the C++ stack does not
// grow with the input's nesting.
Error ReadNested(Context& ctx, json::Reader& r, ObjectFn object, void* record);

// Records the outcome of reading a slot's value: a failure replaces the slot's
// pending entry (or adds one); success removes it.
void Settle(Context& ctx, ObjectState& st, uint32_t slot, Phase phase, uint32_t order, Error err);

// The object's failure to report, if any; removes its pending entries.
Error Conclude(Context& ctx, const ObjectState& st);

// Settles a slot's outcome, which costs nothing for a success on a slot that
// has no pending failure.
inline void Outcome(Context& ctx, ObjectState& st, uint32_t slot, Phase phase, uint32_t order,
                    Error err) {
  if (err || (st.failed & (uint64_t{1} << slot)) != 0) {
    Settle(ctx, st, slot, phase, order, std::move(err));
  }
}

// Whether a key under this field's name is to be read: false (the value is
// then skipped) for the schema name once the JSON name has been read.
inline bool TakeKey(ObjectState& st, uint32_t slot, bool under_json_name) {
  const uint64_t bit = uint64_t{1} << slot;
  if (under_json_name) {
    st.json_seen |= bit;
    return true;
  }
  return (st.json_seen & bit) == 0;
}

template <class R>
inline constexpr uint32_t kSlotCount = static_cast<uint32_t>(protort::kFieldInfos<R>.size() +
                                                             protort::kOneofInfos<R>.size());

// Values that are or hold records, read through frames.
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
  static_assert(!kHoldsRecords<T>, "records are read through frames");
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
Next ReadObject(Context& ctx, json::Reader& r, Frame& f, Error child);

// Ends the reading of plain field E (an EntryAt) with `err`.
template <class E>
Next FinishField(Context& ctx, json::Reader&, Frame& f, Error err) {
  Outcome(ctx, f.st, E::kInfoIndex, Phase::kField, E::kIndex, std::move(err));
  return {};
}

// Ends the reading of one-of member M (a MemberAt) with `err`.
template <class M>
Next FinishMember(Context& ctx, json::Reader&, Frame& f, Error err) {
  Outcome(ctx, f.st, M::kInfoIndex, Phase::kMember, f.st.position, std::move(err));
  return {};
}

// Whether a record of type T one level below the innermost object being read
// (the root object is at depth 0) stays within the binary reader's bound, so
// that every tree this reader returns reads back from its binary form.
template <protort::Record T>
bool FitsBelow(const Context& ctx) {
  return protort::FitsAtDepth<T>(static_cast<int>(ctx.frames.size()),
                                 protort::codec::kMaxDecodeDepth);
}

// A record value: an object is read next (and `finish` called with its
// outcome), null leaves it at zero, anything else fails. A record that would
// lie deeper than the bound fails, whatever the value.
template <protort::Record T>
Next BeginRecord(Context& ctx, json::Reader& r, Frame& f, T& dst, const FieldRef& at,
                 ObjectFn finish) {
  if (!FitsBelow<T>(ctx)) {
    r.Skip();
    return finish(ctx, r, f, protort::codec::ErrNestingTooDeep());
  }
  const json::Kind kind = r.Peek();
  if (kind == json::Kind::kObject) {
    f.resume = finish;
    return {&ReadObject<T>, &dst};
  }
  Error err;
  if (kind == json::Kind::kNull) {
    r.ReadNull();
  } else {
    err = TypeErrorAt(at, kind, r.Skip());
  }
  return finish(ctx, r, f, std::move(err));
}

// Reads on in the list of records of field E (an EntryAt), after an
// element's outcome `child`. A null element gives an empty record: every
// entry of a list refers to a record. After a failed element the rest is
// skipped.
template <class E>
Next ContinueList(Context& ctx, json::Reader& r, Frame& f, Error child) {
  using R = typename E::RecordType;
  auto& list = static_cast<R*>(f.record)->*E::def.member;
  using T = typename std::remove_cvref_t<decltype(list)>::value_type;
  if (child && !f.list_err) f.list_err = std::move(child);
  while (r.NextElement()) {
    if (f.list_err) {
      r.Skip();
      continue;
    }
    const json::Kind kind = r.Peek();
    if (kind != json::Kind::kObject && kind != json::Kind::kNull) {
      f.list_err = TypeErrorAt(FieldRef{&R::ProtoInfo, &E::def.info, true}, kind, r.Skip());
      continue;
    }
    auto* element = [&] {
      if constexpr (protort::IsUniquePtr<T>::value) {
        return list.emplace_back(std::make_unique<typename T::element_type>()).get();
      } else {
        return &list.emplace_back();
      }
    }();
    using Element = std::remove_pointer_t<decltype(element)>;
    if (!FitsBelow<Element>(ctx)) {  // null too, which gives a record as well
      r.Skip();
      f.list_err = protort::codec::ErrNestingTooDeep();
      continue;
    }
    if (kind == json::Kind::kNull) {
      r.ReadNull();
      continue;
    }
    f.resume = &ContinueList<E>;
    return {&ReadObject<Element>, element};
  }
  return FinishField<E>(ctx, r, f, std::exchange(f.list_err, Error()));
}

// The reading of one key's value, one function per field, member and one-of
// name of R.
using EntryFn = Next (*)(Context&, json::Reader&, Frame&, bool under_json_name);

// A plain field E (an EntryAt).
template <class E>
Next ReadField(Context& ctx, json::Reader& r, Frame& f, bool under_json_name) {
  using R = typename E::RecordType;
  constexpr uint32_t slot = E::kInfoIndex;
  if (!TakeKey(f.st, slot, under_json_name)) {
    r.Skip();
    return {};
  }
  auto& dst = static_cast<R*>(f.record)->*E::def.member;
  using T = std::remove_cvref_t<decltype(dst)>;
  constexpr uint64_t bit = uint64_t{1} << slot;
  if ((f.st.decoded & bit) != 0) ResetValue(dst);
  f.st.decoded |= bit;
  const FieldRef at{&R::ProtoInfo, &E::def.info};
  if constexpr (protort::Record<T>) {
    return BeginRecord(ctx, r, f, dst, at, &FinishField<E>);
  } else if constexpr (protort::IsVector<T>::value) {
    const json::Kind kind = r.Peek();
    if (kind == json::Kind::kArray) {
      r.BeginArray();
      return ContinueList<E>(ctx, r, f, Error());
    }
    Error err;
    if (kind == json::Kind::kNull) {
      r.ReadNull();
    } else {
      err = TypeErrorAt(at, kind, r.Skip());
    }
    return FinishField<E>(ctx, r, f, std::move(err));
  } else {
    return FinishField<E>(ctx, r, f, DecodeValue(ctx, r, dst, at));
  }
}

// A one-of member M (a MemberAt).
template <class M>
Next ReadMember(Context& ctx, json::Reader& r, Frame& f, bool under_json_name) {
  using R = typename M::RecordType;
  if (!TakeKey(f.st, M::kInfoIndex, under_json_name)) {
    r.Skip();
    return {};
  }
  using Alt = typename std::remove_cvref_t<decltype(M::def)>::Alternative;
  auto& dst = (static_cast<R*>(f.record)->*M::oneof.member).template emplace<Alt>().*M::def.member;
  using T = std::remove_cvref_t<decltype(dst)>;
  const FieldRef at{&R::ProtoInfo, &M::def.info};
  if constexpr (protort::IsUniquePtr<T>::value) {
    // Null too gives a record: a member that refers to a record always has one.
    dst = std::make_unique<typename T::element_type>();
    return BeginRecord(ctx, r, f, *dst, at, &FinishMember<M>);
  } else {
    return FinishMember<M>(ctx, r, f, DecodeValue(ctx, r, dst, at));
  }
}

// The own name of one-of E (an EntryAt): null does nothing, anything else
// fails.
template <class E>
Next ReadOneofName(Context& ctx, json::Reader& r, Frame& f, bool) {
  using R = typename E::RecordType;
  constexpr uint32_t slot =
      static_cast<uint32_t>(protort::kFieldInfos<R>.size()) + static_cast<uint32_t>(E::def.index);
  Error err;
  const json::Kind kind = r.Peek();
  if (kind == json::Kind::kNull) {
    r.ReadNull();
  } else {
    err = TypeErrorAt(FieldRef{&R::ProtoInfo, nullptr, false, E::def.name}, kind, r.Skip());
  }
  Outcome(ctx, f.st, slot, Phase::kField, E::kIndex, std::move(err));
  return {};
}

struct KeyMatch {
  EntryFn read = nullptr;
  bool under_json_name = false;
};

// Matches `key` against a field's (or member's) names.
inline bool MatchNames(std::string_view key, const protort::FieldInfo& info, EntryFn read,
                       KeyMatch& m) {
  if (key == info.json_name) {
    m = {read, true};
  } else if (key == info.name) {
    m = {read, false};
  } else {
    return false;
  }
  return true;
}

// What the key names in R: the reader of its value, or none. A one-of's
// members are tried before its own name.
template <class R>
KeyMatch MatchKey(std::string_view key) {
  KeyMatch m;
  protort::ForEachEntry<R>([&](auto e) {
    if constexpr (protort::kIsOneof<decltype(e.def)>) {
      const bool member = !protort::ForEachMember(
          e, [&](auto mem) { return !MatchNames(key, mem.def.info, &ReadMember<decltype(mem)>, m); });
      if (member) return false;
      if (key != e.def.name) return true;
      m = {&ReadOneofName<decltype(e)>, true};
      return false;
    } else {
      return !MatchNames(key, e.def.info, &ReadField<decltype(e)>, m);
    }
  });
  return m;
}

// The object function of R: reads keys until a value holds a nested record
// or the object ends.
template <protort::Record R>
Next ReadObject(Context& ctx, json::Reader& r, Frame& f, Error child) {
  static_assert(kSlotCount<R> <= kUnknownSlot, "too many fields for the slot masks");
  if (f.resume != nullptr) {
    Next n = std::exchange(f.resume, nullptr)(ctx, r, f, std::move(child));
    if (n.push != nullptr) return n;
    ++f.st.position;
  }
  std::string_view raw_key;
  for (; r.NextKey(raw_key); ++f.st.position) {
    const std::string_view key = json::Unescape(raw_key, ctx.scratch);
    if (const KeyMatch m = MatchKey<R>(key); m.read != nullptr) {
      Next n = m.read(ctx, r, f, m.under_json_name);
      if (n.push != nullptr) return n;
      continue;
    }
    if (!ctx.allow_unknown && !f.st.unknown_seen) {
      f.st.unknown_seen = true;
      Settle(ctx, f.st, kUnknownSlot, Phase::kUnknownKey, f.st.position,
             UnknownFieldError(key, R::ProtoInfo()));
    }
    r.Skip();
  }
  return {.err = ctx.pending.size() == f.st.base ? Error() : Conclude(ctx, f.st)};
}

// A record: an object, or null for the zero record.
template <protort::Record R>
Error DecodeRecord(Context& ctx, json::Reader& r, R& dst, const FieldRef& at) {
  static_assert(protort::FitsAtDepth<R>(0, protort::codec::kMaxDecodeDepth));
  const json::Kind kind = r.Peek();
  if (kind == json::Kind::kObject) return ReadNested(ctx, r, &ReadObject<R>, &dst);
  if (kind == json::Kind::kNull) {
    r.ReadNull();
    return Error();
  }
  return TypeErrorAt(at, kind, r.Skip());
}

}  // namespace ambrel::awire::internal

#endif  // AMBREL_MODEL_AWIRE_DECODER_INTERNAL_H_
