// Slice<T>: a shared list of plain values (bytes, numbers).
//
// The one storage that copies of a record genuinely share: copying a Slice
// shares its elements, so an element written through one copy is seen through
// every copy. A Slice is either null (no storage at all) or holds a list,
// possibly empty; the two are kept apart because writers and text forms tell
// them apart. Appending to a Slice whose storage is shared gives it storage of
// its own first, so the other holders keep the length they had.
//
// Constness follows the holder: a const Slice gives read-only elements, a
// non-const copy of it writes into the shared storage.
#ifndef AMBREL_PLATFORM_PROTORT_SLICE_H_
#define AMBREL_PLATFORM_PROTORT_SLICE_H_

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/errors/check.h"

namespace ambrel::protort {

template <class T>
class Slice {
 public:
  using value_type = T;

  // A null Slice.
  Slice() noexcept = default;

  // A Slice holding a copy of the given values (non-null, also when empty).
  Slice(std::initializer_list<T> values)
      : Slice(std::span<const T>(values.begin(), values.size())) {}
  explicit Slice(std::span<const T> values)
      : storage_(std::make_shared<std::vector<T>>(values.begin(), values.end())) {}

  // A Slice that takes over the given list (non-null, also when empty).
  static Slice FromVector(std::vector<T> values) {
    Slice s;
    s.storage_ = std::make_shared<std::vector<T>>(std::move(values));
    return s;
  }

  // A non-null Slice of n value-initialised elements.
  static Slice Make(size_t n) { return FromVector(std::vector<T>(n)); }

  bool IsNull() const noexcept { return storage_ == nullptr; }
  size_t size() const noexcept { return storage_ ? storage_->size() : 0; }
  bool empty() const noexcept { return size() == 0; }

  const T* data() const noexcept { return storage_ ? storage_->data() : nullptr; }
  T* data() noexcept { return storage_ ? storage_->data() : nullptr; }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + size(); }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + size(); }

  const T& operator[](size_t i) const {
    AMBREL_CHECK(i < size(), "Slice index out of range");
    return (*storage_)[i];
  }
  T& operator[](size_t i) {
    AMBREL_CHECK(i < size(), "Slice index out of range");
    return (*storage_)[i];
  }

  std::span<const T> view() const noexcept { return {data(), size()}; }

  // Appends one value. Storage shared with another holder is copied first, so
  // only this holder sees the new element.
  void push_back(const T& v) { Own().push_back(v); }

  // Makes room for n elements in storage of this holder's own.
  void reserve(size_t n) { Own().reserve(n); }

  // Number of holders sharing the storage (0 for null); for tests.
  long use_count() const noexcept { return storage_.use_count(); }

  // Same null-ness and equal elements. (Element-wise `==`; records compare
  // their float lists by bit pattern through the field tables instead.)
  friend bool operator==(const Slice& a, const Slice& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
    return *a.storage_ == *b.storage_;
  }

  // True when both share one storage (or both are null).
  bool SharesWith(const Slice& other) const noexcept { return storage_ == other.storage_; }

 private:
  std::vector<T>& Own() {
    if (!storage_) {
      storage_ = std::make_shared<std::vector<T>>();
    } else if (storage_.use_count() > 1) {
      storage_ = std::make_shared<std::vector<T>>(*storage_);
    }
    return *storage_;
  }

  std::shared_ptr<std::vector<T>> storage_;
};

}  // namespace ambrel::protort

#endif  // AMBREL_PLATFORM_PROTORT_SLICE_H_
