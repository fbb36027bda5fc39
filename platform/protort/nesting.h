// How deep a tree of records nests, counted as both readers of the data
// model count it: the record being read is at depth 0, and every record held
// in a record (an embedded record, a list element, the record of a one-of
// member) lies one level below it.
//
// An embedded record is part of its parent whether or not the input names
// it, and the binary writer always writes it, so a record at depth d makes a
// tree at least d + kEmbeddedDepth<R> deep. A reader that refuses a record
// whose depth plus its embedded depth passes the bound returns only trees
// that the binary reader reads back.
#ifndef AMBREL_PLATFORM_PROTORT_NESTING_H_
#define AMBREL_PLATFORM_PROTORT_NESTING_H_

#include <algorithm>
#include <type_traits>

#include "platform/protort/fields.h"

namespace ambrel::protort {

namespace internal {

template <Record R>
constexpr int EmbeddedDepth() {
  int depth = 0;
  ForEachEntry<R>([&depth](auto e) {
    using D = std::remove_cvref_t<decltype(e.kDef)>;
    if constexpr (!kIsOneof<D>) {
      // A field whose C++ type is a record holds it by value (lists and
      // one-of members hold records through vectors and pointers).
      if constexpr (Record<typename D::ValueType>) {
        depth = std::max(depth, 1 + EmbeddedDepth<typename D::ValueType>());
      }
    }
  });
  return depth;
}

}  // namespace internal

// The levels of embedded records that every record of type R holds below
// itself (a KeyValue holds its AnyValue: 1; an AnyValue: 0).
template <Record R>
inline constexpr int kEmbeddedDepth = internal::EmbeddedDepth<R>();

// Whether a record of type R fits at `depth` under the bound `max_depth`.
template <Record R>
constexpr bool FitsAtDepth(int depth, int max_depth) {
  return depth + kEmbeddedDepth<R> <= max_depth;
}

}  // namespace ambrel::protort

#endif  // AMBREL_PLATFORM_PROTORT_NESTING_H_
