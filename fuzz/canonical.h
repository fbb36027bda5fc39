// What the fuzz targets compare a record read back from its binary form with.
//
// The binary form cannot carry two distinctions that a record in memory can
// hold, so a record read back differs from the one written in exactly these:
//   - a float field outside a one-of that holds negative zero is not written
//     (only values unequal to zero are) and reads back as positive zero;
//   - an empty list of numbers, or empty bytes outside a one-of, is not
//     written and reads back as a null one.
// Canonicalize makes those two changes throughout a record, so that a record
// and what its encoding reads back are equal (operator==, which compares
// floats by bit pattern and tells null from empty).
#ifndef AMBREL_FUZZ_CANONICAL_H_
#define AMBREL_FUZZ_CANONICAL_H_

#include <type_traits>

#include "platform/protort/fields.h"
#include "platform/protort/slice.h"
#include "platform/protort/walk.h"

namespace ambrel::fuzz {

template <protort::Record R>
void Canonicalize(R& r);

namespace internal {

// A value held by a record outside a one-of.
template <class T>
void CanonicalizeField(T& v) {
  if constexpr (std::is_floating_point_v<T>) {
    if (v == 0) v = 0;
  } else if constexpr (protort::IsSlice<T>::value) {
    if (v.empty()) v = T();
  } else if constexpr (protort::Record<T>) {
    Canonicalize(v);
  } else if constexpr (protort::IsUniquePtr<T>::value) {
    if (v) Canonicalize(*v);
  } else if constexpr (protort::IsVector<T>::value) {
    for (auto& e : v) CanonicalizeField(e);
  }
}

}  // namespace internal

// The changes above, in `r` and every record below it. One-of members are
// always written, so only the records that members refer to change.
template <protort::Record R>
void Canonicalize(R& r) {
  protort::ForEachEntry<R>([&r](auto e) {
    if constexpr (protort::kIsOneof<decltype(e.kDef)>) {
      protort::VisitSetMember(e, r.*e.kDef.member, [](auto, auto& member) {
        if constexpr (protort::IsUniquePtr<std::remove_cvref_t<decltype(member)>>::value) {
          if (member) Canonicalize(*member);
        }
      });
    } else {
      internal::CanonicalizeField(r.*e.kDef.member);
    }
  });
}

}  // namespace ambrel::fuzz

#endif  // AMBREL_FUZZ_CANONICAL_H_
