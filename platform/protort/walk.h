// Generic deep operations over the typed field tables: equality, copy, merge
// and the zero test.
//
// They dispatch on the C++ type that holds each field, so one definition
// serves every record. A null reference (a pointer-list entry, a one-of member
// that refers to no record) is handled everywhere; nothing dereferences null.
#ifndef AMBREL_PLATFORM_PROTORT_WALK_H_
#define AMBREL_PLATFORM_PROTORT_WALK_H_

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/protort/fields.h"
#include "platform/protort/slice.h"

namespace ambrel::protort {

template <Record R>
bool Equal(const R& a, const R& b);
template <Record R>
void CopyTo(const R& src, R& dst);
template <Record R>
void Merge(const R& src, R& dst);
template <Record R>
bool IsZero(const R& r);

namespace internal {
template <Record R>
void CopyFields(const R& src, R& dst);
template <Record R>
void MergeFields(const R& src, R& dst);
}  // namespace internal

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsSlice : std::false_type {};
template <class T>
struct IsSlice<Slice<T>> : std::true_type {};

namespace internal {

// Floats compare by bit pattern: a stored NaN equals itself, -0 differs from 0.
template <class T>
bool ValueEqual(const T& a, const T& b) {
  if constexpr (std::is_floating_point_v<T>) {
    return Bits(a) == Bits(b);
  } else if constexpr (Record<T>) {
    return Equal(a, b);
  } else if constexpr (IsUniquePtr<T>::value) {
    if (!a || !b) return !a && !b;
    return Equal(*a, *b);
  } else if constexpr (IsVector<T>::value || IsSlice<T>::value) {
    if constexpr (IsSlice<T>::value) {
      if (a.IsNull() != b.IsNull()) return false;
    }
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!ValueEqual(a[i], b[i])) return false;
    }
    return true;
  } else {
    return a == b;  // texts, integers, flags, enumerations, identifiers
  }
}

template <class T>
bool ValueIsZero(const T& v) {
  if constexpr (std::is_floating_point_v<T>) {
    return Bits(v) == 0;
  } else if constexpr (Record<T>) {
    return IsZero(v);
  } else if constexpr (IsUniquePtr<T>::value) {
    return v == nullptr;
  } else if constexpr (IsVector<T>::value || IsSlice<T>::value || std::is_same_v<T, std::string>) {
    return v.empty();
  } else if constexpr (IdentifierValue<T>) {
    return v.IsEmpty();
  } else {
    return v == T{};
  }
}

template <class T>
void CopyValue(const T& src, T& dst) {
  if constexpr (Record<T>) {
    CopyFields(src, dst);
  } else if constexpr (IsUniquePtr<T>::value) {
    if (!src) {
      dst.reset();
      return;
    }
    if (!dst) dst = std::make_unique<typename T::element_type>();
    CopyFields(*src, *dst);
  } else if constexpr (IsVector<T>::value) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) CopyValue(src[i], dst[i]);
  } else {
    dst = src;  // plain values, identifiers, and Slices, whose storage copies share
  }
}

// The value of one-of member `m` in `dst`, which is made to hold that member
// (a zero one) when it holds another or none.
template <class M, class V>
auto& HoldMember(M m, V& dst) {
  using Alt = typename std::remove_cvref_t<decltype(m.kDef)>::Alternative;
  if (!std::holds_alternative<Alt>(dst)) dst.template emplace<Alt>();
  return *MemberValue(dst, m.kDef);
}

// One one-of (entry `e`), copied: the destination ends with the source's
// member (or none).
template <class E, class V>
void CopyOneof(E e, const V& src, V& dst) {
  const bool set = VisitSetMember(
      e, src, [&](auto m, const auto& value) { CopyValue(value, HoldMember(m, dst)); });
  if (!set) dst = std::monostate{};
}

// Merge of one plain field: set values replace, lists append, records merge.
template <class D, class T>
void MergeValue(const D& def, const T& src, T& dst) {
  if constexpr (Record<T>) {
    MergeFields(src, dst);
  } else if constexpr (IsVector<T>::value) {
    dst.reserve(dst.size() + src.size());
    for (const auto& e : src) {
      dst.emplace_back();
      CopyValue(e, dst.back());
    }
  } else if constexpr (IsSlice<T>::value) {
    if (def.info.holding != Holding::kScalarList) {  // bytes: a set value replaces
      if (!src.empty()) dst = src;
    } else if (dst.empty()) {
      if (!src.IsNull()) dst = src;
    } else {
      dst.reserve(dst.size() + src.size());
      for (const auto& e : src) dst.push_back(e);
    }
  } else if (!ValueIsZero(src)) {
    dst = src;
  }
}

// Merge of one one-of (entry `e`): a set member replaces dst's, or is merged
// into it when both hold the same record member.
template <class E, class V>
void MergeOneof(E e, const V& src, V& dst) {
  VisitSetMember(e, src, [&](auto m, const auto& value) {
    if constexpr (IsUniquePtr<std::remove_cvref_t<decltype(value)>>::value) {
      auto* d = MemberValue(dst, m.kDef);
      if (d != nullptr && *d && value) {  // the same record member on both sides: merge
        MergeFields(*value, **d);
        return;
      }
    }
    CopyValue(value, HoldMember(m, dst));
  });
}

// The field-by-field copy and merge, for a src that dst does not hold.
template <Record R>
void CopyFields(const R& src, R& dst) {
  ForEachEntry<R>([&](auto e) {
    constexpr const auto& def = e.kDef;
    if constexpr (kIsOneof<decltype(def)>) {
      CopyOneof(e, src.*def.member, dst.*def.member);
    } else {
      CopyValue(src.*def.member, dst.*def.member);
    }
  });
}

template <Record R>
void MergeFields(const R& src, R& dst) {
  ForEachEntry<R>([&](auto e) {
    constexpr const auto& def = e.kDef;
    if constexpr (kIsOneof<decltype(def)>) {
      MergeOneof(e, src.*def.member, dst.*def.member);
    } else {
      MergeValue(def, src.*def.member, dst.*def.member);
    }
  });
}

}  // namespace internal

// Deep equality: same values field by field, one-ofs holding the same member
// with equal values, lists of equal length with equal elements, null
// references only where the other side has null too, Slices of the same
// null-ness. Floats compare by bit pattern.
template <Record R>
bool Equal(const R& a, const R& b) {
  if (&a == &b) return true;
  return ForEachEntry<R>([&](auto e) {
    constexpr const auto& def = e.kDef;
    if constexpr (kIsOneof<decltype(def)>) {
      const auto& va = a.*def.member;
      const auto& vb = b.*def.member;
      if (va.index() != vb.index()) return false;
      return VisitSetMember(e, va, true, [&](auto m, const auto& x) {
        return internal::ValueEqual(x, *MemberValue(vb, m.kDef));
      });
    } else {
      return internal::ValueEqual(a.*def.member, b.*def.member);
    }
  });
}

// True when every field has its zero value: no one-of member, empty lists,
// empty texts, zero numbers (floats: all bits zero), empty identifiers,
// embedded records zero themselves.
template <Record R>
bool IsZero(const R& r) {
  return ForEachEntry<R>([&](auto e) {
    constexpr const auto& def = e.kDef;
    if constexpr (kIsOneof<decltype(def)>) {
      return (r.*def.member).index() == 0;
    } else {
      return internal::ValueIsZero(r.*def.member);
    }
  });
}

// Deep copy: afterwards `dst` equals `src` (Equal) and owns records of its
// own; Slices are shared, as copies of number lists and bytes are. The copy
// is made apart and then moved into `dst`, so `src` may be `dst` itself or
// lie anywhere inside it.
template <Record R>
void CopyTo(const R& src, R& dst) {
  if (&src == &dst) return;
  R copy;
  internal::CopyFields(src, copy);
  dst = std::move(copy);
}

// Merge in the manner of the encoding: a set scalar, text, bytes or
// identifier of `src` replaces `dst`'s; lists are appended (records deep
// copied, number lists extended); embedded records are merged; a set one-of
// member replaces `dst`'s, or is merged into it when both hold the same record
// member. A copy of `src` is merged, so `src` may be `dst` itself or lie
// anywhere inside it.
template <Record R>
void Merge(const R& src, R& dst) {
  R copy;
  internal::CopyFields(src, copy);
  internal::MergeFields(copy, dst);
}

}  // namespace ambrel::protort

#endif  // AMBREL_PLATFORM_PROTORT_WALK_H_
