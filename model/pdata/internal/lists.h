// The two list templates from which every list handle of the data model is
// made, over any record type Rec and its element handle Elem:
//
//   PtrSlice<Rec, Elem>     a list field std::vector<std::unique_ptr<Rec>>
//                           (separately stored records), with Sort;
//   ValueSlice<Rec, Elem>   a list field std::vector<Rec> (records stored in
//                           the slots), without Sort.
//
// A list handle views the list field inside its parent record, never the
// storage, so it sees whatever storage the field holds at each call. Elem must
// be constructible from Rec* and have `void CopyTo(Elem dest) const`. Records
// move without throwing, so growing a list moves them rather than copying.
//
// Element handles of a PtrSlice view the element record: they stay valid when
// the list grows, is sorted, loses other elements or is moved into another
// list. Element handles of a ValueSlice view a slot: they are valid only until
// the storage is replaced (growth, CopyTo into it with too little capacity,
// MoveAndAppendTo from or into it) or the elements are shifted (RemoveIf).
//
// Capacity rules (a list without storage has capacity 0):
//   EnsureCapacity(n)    capacity becomes exactly n when n is larger; else nothing.
//   CopyTo(dest)         n source elements into dest of capacity c: n <= c keeps
//                        dest's storage, its first min(n, old length) records
//                        receive the copies in place and the others are new zero
//                        records; n > c gives dest new storage of exactly n new
//                        records and drops all the old ones. The source is never
//                        changed; copying a list onto itself changes nothing, and
//                        a source inside dest's elements, or a dest inside the
//                        source's, is read whole first (so dest ends with a copy
//                        of the source as it was).
//   MoveAndAppendTo(d)   onto itself: nothing. Into a list without storage: d
//                        takes the storage whole (capacity included). Otherwise
//                        the elements are appended. The source always ends
//                        without storage. A d that lies inside one of the
//                        moved elements (attribute values nest) would own
//                        itself: that aborts before anything moves.
//   RemoveIf(f)          calls f once per element in index order, each before
//                        any later element is shifted; keeps the order of the
//                        rest and the capacity. If f throws, the elements it
//                        chose to remove are gone, the others (the one it
//                        threw at included) stay in order, and the exception
//                        reaches the caller.
//   Sort(less)           stable for a strict weak ordering; reorders
//                        references, never moves records; returns the list
//                        handle. Any other less leaves the elements in some
//                        order, each exactly once, and nothing outside the
//                        list is read or written. If less throws, the list is
//                        as it was.
//
// While RemoveIf or Sort calls its function, the function may read the list
// (every slot holds a whole element throughout). During RemoveIf the elements
// the function chose to remove stay in the list until RemoveIf returns,
// behind the kept ones: Len counts them and At reaches them. The function may
// also grow the list during RemoveIf (AppendEmpty, EnsureCapacity,
// MoveAndAppendTo into it; the new elements are visited too); once it has, an
// element handle of a value list (the one it was given included), and an
// attribute map inside that element, is no longer valid. Any other change to
// that list (RemoveIf on it, even one that removes nothing, Sort,
// MoveAndAppendTo from it, CopyTo into it, AttributeValue::CopyTo from any
// source into the array value whose element list it is, and during Sort any
// growth as well) aborts at that change, with "pdata: RemoveIf's function
// took elements away from the list" or "pdata: Sort's function changed the
// list", before anything is freed or moved. That holds on whichever thread
// makes the change: the function may hand the tree to another thread and wait
// for it. Precondition, not checked: the records that hold the list (its
// parent and every record above it) stay in place while the function runs;
// removing, moving, overwriting or resetting one of them (through an outer
// list, MoveTo, a one-of setter, the array value's own setters included, or
// the last owner of a batch or detached record) frees or moves the list under
// the running operation.
//
// Cost: while no RemoveIf or Sort runs anywhere in the process, a change
// reads one atomic count; while one does, every change of any list looks the
// list up under a lock.
//
// At with an index outside [0, Len) aborts, as does any operation on a handle
// without a list or a pointer-list slot without a record.
#ifndef AMBREL_MODEL_PDATA_INTERNAL_LISTS_H_
#define AMBREL_MODEL_PDATA_INTERNAL_LISTS_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/pdata/internal/handle.h"
#include "platform/errors/check.h"

namespace ambrel::pdata::internal {

// A list whose RemoveIf or Sort is calling the function it was given, as a
// node of the registry of lists in use. The node lives in the operation's
// frame, so registering allocates nothing and cannot run out of room.
struct ListInUse {
  const void* list;  // the list field
  bool sorting;      // Sort: growth is a change too
  ListInUse* prev;
  ListInUse* next;
};

// The registry of the lists in use on every thread of the process. The
// function may hand the tree to another thread and wait for it, so a change
// made on any thread is checked against them all. The count of nodes is the
// only thing a change reads while no list is in use anywhere; the nodes are
// read and linked under the lock. A thread that changes a list synchronises
// with the operation that put it in use (it was handed the tree), so it sees
// a count that includes that operation.
inline constinit std::atomic<size_t> lists_in_use_count{0};
inline constinit std::mutex lists_in_use_mutex;
inline constinit ListInUse* lists_in_use = nullptr;  // guarded by lists_in_use_mutex

// Marks `list` as in use by a RemoveIf or a Sort for the scope's lifetime.
// Only taking the lock can fail (std::mutex::lock throws on a system error):
// then nothing is registered and the exception leaves before the operation
// has changed anything.
class ListInUseScope {
 public:
  ListInUseScope(const void* list, bool sorting) : self_{list, sorting, nullptr, nullptr} {
    const std::lock_guard lock(lists_in_use_mutex);
    self_.next = lists_in_use;
    if (self_.next != nullptr) self_.next->prev = &self_;
    lists_in_use = &self_;
    lists_in_use_count.fetch_add(1, std::memory_order_relaxed);
  }
  ~ListInUseScope() {
    const std::lock_guard lock(lists_in_use_mutex);
    if (self_.prev != nullptr) {
      self_.prev->next = self_.next;
    } else {
      lists_in_use = self_.next;
    }
    if (self_.next != nullptr) self_.next->prev = self_.prev;
    lists_in_use_count.fetch_sub(1, std::memory_order_relaxed);
  }
  ListInUseScope(const ListInUseScope&) = delete;
  ListInUseScope& operator=(const ListInUseScope&) = delete;

 private:
  ListInUse self_;
};

// Whether a RemoveIf or a Sort is calling its function on any thread.
inline bool AnyListInUse() noexcept {
  return lists_in_use_count.load(std::memory_order_relaxed) != 0;
}

// What an operation is about to do to a list.
enum class ListChange {
  kGrow,  // append or reallocate, every element kept in place
  kTake,  // take elements out, overwrite or reorder them
};

// Aborts when `change` to `list` is one that a running operation on it
// forbids. A list is in use by at most one operation: a second RemoveIf or
// Sort on it is itself a forbidden change.
[[gnu::cold, gnu::noinline]] inline void CheckChangeOfListInUse(const void* list,
                                                                ListChange change) {
  bool in_use = false;
  bool sorting = false;
  {
    const std::lock_guard lock(lists_in_use_mutex);
    for (const ListInUse* u = lists_in_use; u != nullptr; u = u->next) {
      if (u->list != list) continue;
      in_use = true;
      sorting = u->sorting;
      break;
    }
  }
  if (!in_use) return;
  AMBREL_CHECK(!sorting, "pdata: Sort's function changed the list");
  AMBREL_CHECK(change == ListChange::kGrow,
               "pdata: RemoveIf's function took elements away from the list");
}

// Called by every operation before it changes a list: one relaxed load while
// no RemoveIf or Sort runs anywhere.
inline void BeforeChange(const void* list, ListChange change) {
  if (AnyListInUse()) [[unlikely]] {
    CheckChangeOfListInUse(list, change);
  }
}

// Slots that reference separately stored records.
template <class Rec>
struct PointerSlots {
  using Record = Rec;
  using Slot = std::unique_ptr<Rec>;

  static Rec* Get(const Slot& s) {
    AMBREL_CHECK(s != nullptr, "pdata: a list slot holds no record");
    return s.get();
  }
  // Gives a new slot (value-initialised by the vector) its zero record.
  static void Fill(Slot& s) { s = std::make_unique<Rec>(); }
  static void Append(std::vector<Slot>& v) { v.push_back(std::make_unique<Rec>()); }
};

// Slots that hold the records themselves.
template <class Rec>
struct InlineSlots {
  using Record = Rec;
  using Slot = Rec;

  static Rec* Get(Slot& s) noexcept { return &s; }
  static void Fill(Slot&) noexcept {}  // value-initialised: already the zero record
  static void Append(std::vector<Slot>& v) { v.emplace_back(); }
};

// Record types whose records can hold lists of their own type (attribute
// values nest) specialise this: Holds(list, p) tells whether the list at p
// lies inside the elements of `list`. A list is copied into a list that holds
// it by way of a copy of it, since the copy overwrites the elements that hold
// the source.
template <class Rec>
struct ListNesting {
  template <class Vec>
  static constexpr bool Holds(const Vec&, const void*) noexcept {
    return false;
  }
};

// Sorts `items` stably by before(a, b) ("a goes before b"): insertion sort of
// short runs, then bottom-up merges through a buffer. Every comparison is
// between two items inside the range and every step moves whole items, so
// for any `before` (also one that is not a strict weak ordering, or answers
// at random) the items end as a permutation of what they were.
template <class T, class Before>
void StableSort(std::vector<T>& items, Before&& before) {
  static_assert(std::is_trivially_copyable_v<T>, "sorts references, not records");
  constexpr size_t kRun = 16;
  const size_t n = items.size();
  for (size_t lo = 0; lo < n; lo += kRun) {
    const size_t hi = std::min(lo + kRun, n);
    for (size_t i = lo + 1; i < hi; ++i) {
      const T x = items[i];
      size_t j = i;
      for (; j > lo && before(x, items[j - 1]); --j) items[j] = items[j - 1];
      items[j] = x;
    }
  }
  if (n <= kRun) return;
  std::vector<T> buffer(n);
  std::vector<T>* from = &items;
  std::vector<T>* to = &buffer;
  for (size_t width = kRun; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n);
      const size_t hi = std::min(lo + 2 * width, n);
      size_t a = lo;
      size_t b = mid;
      size_t k = lo;
      // An item of the right run goes first only when it is strictly before.
      while (a < mid && b < hi)
        (*to)[k++] = before((*from)[b], (*from)[a]) ? (*from)[b++] : (*from)[a++];
      while (a < mid) (*to)[k++] = (*from)[a++];
      while (b < hi) (*to)[k++] = (*from)[b++];
    }
    std::swap(from, to);
  }
  if (from != &items) items.swap(buffer);
}

// The operations both templates share; Self is the list handle type.
template <class Self, class Slots, class Elem>
class ListBase : public HandleBase<Self, std::vector<typename Slots::Slot>> {
  using Rec = typename Slots::Record;
  using Slot = typename Slots::Slot;
  using Vec = std::vector<Slot>;
  static_assert(std::is_nothrow_move_constructible_v<Rec> && std::is_nothrow_move_assignable_v<Rec>,
                "records move without throwing, or growing a list would copy them");

 public:
  using ElementType = Elem;
  using HandleBase<Self, Vec>::HandleBase;

  // The number of elements (0 for a list without storage).
  int64_t Len() const { return static_cast<int64_t>(this->Ref().size()); }

  // The handle of element ix; precondition 0 <= ix < Len().
  Elem At(int64_t ix) const {
    Vec& v = this->Ref();
    AMBREL_CHECK(static_cast<uint64_t>(ix) < v.size(), "pdata: list index out of range");
    return Elem(Slots::Get(v[static_cast<size_t>(ix)]));
  }

  // Makes dest an element-by-element copy of this list (capacity rules above).
  void CopyTo(Self dest) const {
    Vec& src = this->Ref();
    Vec& dst = dest.Ref();
    if (&src == &dst) return;
    if (ListNesting<Rec>::Holds(dst, &src) || ListNesting<Rec>::Holds(src, &dst)) {
      CopyThroughTemporary(src, dst);
      return;
    }
    CopyInto(src, dst);
  }

  // CopyTo for lists of which neither lies inside the other's elements: the
  // lists nested in a copy that CopyTo has checked already, and lists that
  // no value can hold. It skips CopyTo's search of both lists for the other.
  void CopyDisjointTo(Self dest) const {
    Vec& src = this->Ref();
    Vec& dst = dest.Ref();
    if (&src != &dst) CopyInto(src, dst);
  }

  // Capacity becomes exactly newCap when that is larger; elements are kept.
  void EnsureCapacity(int64_t newCap) const {
    Vec& v = this->Ref();
    // The count is read first: an atomic load between the two reads of the
    // capacity (here and in reserve) would keep the compiler from sharing them.
    const bool any_in_use = AnyListInUse();
    if (newCap > 0 && static_cast<uint64_t>(newCap) > v.capacity()) {
      if (any_in_use) [[unlikely]] {
        CheckChangeOfListInUse(&v, ListChange::kGrow);
      }
      v.reserve(static_cast<size_t>(newCap));
    }
  }

  // Appends a zero record and returns its handle (element Len()-1).
  Elem AppendEmpty() const {
    Vec& v = this->Ref();
    BeforeChange(&v, ListChange::kGrow);
    Slots::Append(v);
    return Elem(Slots::Get(v.back()));
  }

  // Moves every element, in order, to the end of dest; this list is left
  // without storage.
  void MoveAndAppendTo(Self dest) const {
    Vec& src = this->Ref();
    Vec& dst = dest.Ref();
    if (&src == &dst) return;
    BeforeChange(&src, ListChange::kTake);
    BeforeChange(&dst, ListChange::kGrow);
    AMBREL_CHECK(!ListNesting<Rec>::Holds(src, &dst),
                 "pdata: MoveAndAppendTo into a list inside one of the moved elements");
    if (dst.capacity() == 0) {
      dst = std::move(src);
    } else {
      dst.insert(dst.end(), std::make_move_iterator(src.begin()),
                 std::make_move_iterator(src.end()));
    }
    src = Vec();
  }

  // Removes every element for which f(element) is true.
  template <class F>
  requires std::predicate<F&, Elem>
  void RemoveIf(F&& f) const {
    Vec& v = this->Ref();
    BeforeChange(&v, ListChange::kTake);
    const ListInUseScope in_use(&v, /*sorting=*/false);
    Compaction c(v);
    for (; c.next < v.size(); ++c.next) {  // the length is read afresh each step
      const size_t len = v.size();
      const bool remove = std::invoke(f, Elem(Slots::Get(v[c.next])));
      // Only a change to a record above the list can shorten it here.
      AMBREL_CHECK(v.size() >= len, "pdata: RemoveIf's function took elements away from the list");
      if (remove) continue;
      // Swapped, not moved: the removed element goes behind the kept ones,
      // so every slot holds a whole element while f runs.
      if (c.kept != c.next) std::swap(v[c.kept], v[c.next]);
      ++c.kept;
    }
  }

 private:
  // RemoveIf's progress: slots [0, kept) hold the kept elements in order,
  // [kept, next) the removed ones, [next, size) those not yet decided upon.
  // However RemoveIf ends, the removed ones leave the list and the rest
  // close up behind the kept ones.
  struct Compaction {
    explicit Compaction(Vec& list) noexcept : v(list) {}
    ~Compaction() {
      // The bounds are clamped, for a list that a change above it shortened
      // before f threw.
      const size_t end = std::min(next, v.size());
      const auto begin = v.begin();
      v.erase(begin + static_cast<std::ptrdiff_t>(std::min(kept, end)),
              begin + static_cast<std::ptrdiff_t>(end));
    }
    Compaction(const Compaction&) = delete;
    Compaction& operator=(const Compaction&) = delete;

    Vec& v;
    size_t kept = 0;
    size_t next = 0;
  };

  // Element copies recurse through nested lists (attribute values nest), so
  // the storage work is kept out of line: only a small frame per level stays
  // on the stack while the elements below are copied. dest's former records
  // may go first: a source inside them (or around dest) was copied aside by
  // CopyTo.
  static void CopyInto(Vec& src, Vec& dst) {
    BeforeChange(&dst, ListChange::kTake);
    if (src.size() <= dst.capacity()) {
      Resize(dst, src.size());
    } else {
      Renew(dst, src.size());
    }
    CopyElements(src, dst);
  }

  // Within capacity, so the storage stays; new slots get zero records.
  [[gnu::noinline]] static void Resize(Vec& v, size_t n) {
    const size_t old = v.size();
    v.resize(n);
    for (size_t i = old; i < n; ++i) Slots::Fill(v[i]);
  }

  // New storage of exactly n slots, each with a zero record.
  [[gnu::noinline]] static void Renew(Vec& v, size_t n) {
    Vec fresh(n);
    for (Slot& s : fresh) Slots::Fill(s);
    v = std::move(fresh);
  }

  // A source that lies inside dest's elements, or holds dest in its own, is
  // read whole first: the copy then never reads what it writes.
  [[gnu::noinline]] static void CopyThroughTemporary(Vec& src, Vec& dst) {
    Vec copy;
    CopyInto(src, copy);
    CopyInto(copy, dst);
  }

  static void CopyElements(Vec& src, Vec& dst) {
    for (size_t i = 0; i < src.size(); ++i) {
      Elem(Slots::Get(src[i])).CopyTo(Elem(Slots::Get(dst[i])));
    }
  }
};

// A list of separately stored records.
template <class Rec, class Elem>
class PtrSlice : public ListBase<PtrSlice<Rec, Elem>, PointerSlots<Rec>, Elem> {
 public:
  using ListBase<PtrSlice, PointerSlots<Rec>, Elem>::ListBase;

  // Stable sort by less(a, b) ("a goes before b"); returns this handle.
  // The references are sorted aside and put back at the end, so less always
  // sees the list as it was.
  template <class Less>
  requires std::predicate<Less&, Elem, Elem> PtrSlice Sort(Less&& less)
  const {
    auto& v = this->Ref();
    BeforeChange(&v, ListChange::kTake);
    const size_t n = v.size();
    if (n < 2) return *this;
    std::vector<Rec*> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = PointerSlots<Rec>::Get(v[i]);
    const std::vector<Rec*> before = order;
    {
      const ListInUseScope in_use(&v, /*sorting=*/true);
      StableSort(order, [&](Rec* a, Rec* b) { return std::invoke(less, Elem(a), Elem(b)); });
    }
    // Only a change to a record above the list can have changed it here.
    AMBREL_CHECK(v.size() == n, "pdata: Sort's function changed the list");
    for (size_t i = 0; i < n; ++i) {
      AMBREL_CHECK(v[i].get() == before[i], "pdata: Sort's function changed the list");
    }
    // A permutation of the same records: ownership moves without a gap.
    for (auto& slot : v) (void)slot.release();
    for (size_t i = 0; i < n; ++i) v[i].reset(order[i]);
    return *this;
  }
};

// A list of records stored in its slots. With Ownership = Owned the handle can
// view a detached list (MakeDetached).
template <class Rec, class Elem, class Ownership = Borrowed>
class ValueSlice : public ListBase<ValueSlice<Rec, Elem, Ownership>, InlineSlots<Rec>, Elem>,
                   public Ownership {
 public:
  using ListBase<ValueSlice, InlineSlots<Rec>, Elem>::ListBase;
};

}  // namespace ambrel::pdata::internal

#endif  // AMBREL_MODEL_PDATA_INTERNAL_LISTS_H_
