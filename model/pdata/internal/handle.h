// The handle model of the in-memory API.
//
// A handle is a small value with one field, `orig`, a non-owning pointer to a
// record or to a list field inside its parent record. Copying a handle shares
// what it views; two handles of one type are equal exactly when they view the
// same record or list field (contents are not compared), and handles hash by
// that identity, so they can key hash tables. A default handle views nothing:
// it may be stored, copied and compared, and every other operation on it is a
// precondition violation that aborts.
//
// Handle types derive from HandleBase. The few that can view a detached record
// or list (one made by a `New...` constructor, which belongs to no tree) also
// derive from Owned: such a handle, and every copy of it, keeps the detached
// record alive.
#ifndef AMBREL_MODEL_PDATA_INTERNAL_HANDLE_H_
#define AMBREL_MODEL_PDATA_INTERNAL_HANDLE_H_

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/errors/check.h"

namespace ambrel::pdata::internal {

// The base of every handle type Self viewing an Orig.
template <class Self, class Orig>
class HandleBase {
 public:
  using OrigType = Orig;

  HandleBase() = default;
  // Wraps an existing record or list field; nothing is copied.
  explicit HandleBase(Orig* o) noexcept : orig(o) {}

  Orig* orig = nullptr;

  friend bool operator==(const Self& a, const Self& b) noexcept { return a.orig == b.orig; }

 protected:
  // The viewed record or list; a handle without one breaks a precondition.
  Orig& Ref() const {
    AMBREL_CHECK(orig != nullptr, "pdata: operation on a handle that views no record");
    return *orig;
  }
};

// For handles that never own what they view: nothing.
struct Borrowed {};

// For handles that may view a detached record or list: the shared owner of it
// (empty for a handle into a tree).
class Owned {
 public:
  void KeepAlive(std::shared_ptr<const void> owner) noexcept { owner_ = std::move(owner); }

 private:
  std::shared_ptr<const void> owner_;
};

// The base of a batch root Self (Metrics, Traces, Logs) over its top-level
// record Rec, which it owns through a shared reference: copies of a root
// share the batch, and roots compare and hash by the record they refer to. A
// default root holds no record and supports only copying, storing and
// comparing.
template <class Self, class Rec>
class RootBase {
 public:
  using RecordType = Rec;

  RootBase() = default;
  explicit RootBase(std::shared_ptr<Rec> o) noexcept : orig(std::move(o)) {}

  std::shared_ptr<Rec> orig;

  friend bool operator==(const Self& a, const Self& b) noexcept { return a.orig == b.orig; }

 protected:
  Rec& Ref() const {
    AMBREL_CHECK(orig != nullptr, "pdata: operation on a batch root that holds no batch");
    return *orig;
  }
};

template <class R>
concept Root = requires {
  typename R::RecordType;
}
&&std::derived_from<R, RootBase<R, typename R::RecordType>>;

// True for the handle types of the data model.
template <class H>
concept Handle = requires {
  typename H::OrigType;
}
&&std::derived_from<H, HandleBase<H, typename H::OrigType>>;

// The record or list that h views (precondition: it views one), for code
// that works on the records of handles of other types.
template <Handle H>
typename H::OrigType& Deref(const H& h) {
  AMBREL_CHECK(h.orig != nullptr, "pdata: operation on a handle that views no record");
  return *h.orig;
}

// A handle onto a new zero record or empty list that belongs to no tree and
// lives as long as the handle or a copy of it.
template <class H>
requires Handle<H> && std::derived_from<H, Owned> H MakeDetached() {
  auto owner = std::make_shared<typename H::OrigType>();
  H h(owner.get());
  h.KeepAlive(std::move(owner));
  return h;
}

// Element MoveTo: `dst` takes the whole of `src` (every field, lists and
// one-of members by reference) and `src` becomes the zero record. Moving a
// record onto itself changes nothing.
template <class Rec>
void MoveRecord(Rec& src, Rec& dst) noexcept {
  static_assert(std::is_nothrow_move_assignable_v<Rec>, "records move without throwing");
  if (&src == &dst) return;
  dst = std::move(src);
  Rec zero;  // a moved-from one-of still holds its member: reset explicitly
  src = std::move(zero);
}

}  // namespace ambrel::pdata::internal

// Handles hash by identity, consistent with their equality.
template <class H>
requires ambrel::pdata::internal::Handle<H>
struct std::hash<H> {
  size_t operator()(const H& h) const noexcept { return std::hash<const void*>{}(h.orig); }
};

template <class R>
requires ambrel::pdata::internal::Root<R>
struct std::hash<R> {
  size_t operator()(const R& r) const noexcept { return std::hash<const void*>{}(r.orig.get()); }
};

#endif  // AMBREL_MODEL_PDATA_INTERNAL_HANDLE_H_
