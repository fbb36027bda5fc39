// Conversions between the scalars of the instrumentation API and the one
// unsigned 64-bit word in which attribute values and metric numbers keep them.
//
// Signed integers keep their two's-complement bits and doubles their IEEE-754
// bits, so a conversion to the word and back gives the same value bit for bit
// (NaN payloads and negative zero included).
#ifndef AMBREL_INTERNAL_RAWHELPERS_H_
#define AMBREL_INTERNAL_RAWHELPERS_H_

#include <atomic>
#include <bit>
#include <cstdint>
#include <type_traits>

namespace ambrel::internal {

constexpr uint64_t BoolToRaw(bool b) noexcept { return b ? 1 : 0; }
constexpr bool RawToBool(uint64_t r) noexcept { return r != 0; }
constexpr uint64_t Int64ToRaw(int64_t i) noexcept { return std::bit_cast<uint64_t>(i); }
constexpr int64_t RawToInt64(uint64_t r) noexcept { return std::bit_cast<int64_t>(r); }
constexpr uint64_t Float64ToRaw(double f) noexcept { return std::bit_cast<uint64_t>(f); }
constexpr double RawToFloat64(uint64_t r) noexcept { return std::bit_cast<double>(r); }

// A view of a word in place as a value of type T (int64_t or double). Reads and
// writes go through the raw-word conversions, never through a pointer of
// another type, and come in a plain and a sequentially consistent atomic form.
// The atomic forms may be mixed with atomic operations on the word itself. The
// view does not own the word, which must outlive it.
template <class T>
class RawRef {
  static_assert(std::is_same_v<T, int64_t> || std::is_same_v<T, double>);

 public:
  explicit RawRef(uint64_t* word) noexcept : word_(word) {}

  // The word itself.
  uint64_t* Raw() const noexcept { return word_; }

  T Load() const noexcept { return FromRaw(*word_); }
  void Store(T v) const noexcept { *word_ = ToRaw(v); }
  T LoadAtomic() const noexcept { return FromRaw(std::atomic_ref<uint64_t>(*word_).load()); }
  void StoreAtomic(T v) const noexcept { std::atomic_ref<uint64_t>(*word_).store(ToRaw(v)); }

 private:
  static T FromRaw(uint64_t r) noexcept { return std::bit_cast<T>(r); }
  static uint64_t ToRaw(T v) noexcept { return std::bit_cast<uint64_t>(v); }

  uint64_t* word_;
};

using Int64Ref = RawRef<int64_t>;
using Float64Ref = RawRef<double>;

// The same storage read and written as a signed integer or as a double.
inline Int64Ref RawPtrToInt64Ptr(uint64_t* r) noexcept { return Int64Ref(r); }
inline Float64Ref RawPtrToFloat64Ptr(uint64_t* r) noexcept { return Float64Ref(r); }

// Atomic access to a plain word needs the word's natural alignment.
static_assert(std::atomic_ref<uint64_t>::required_alignment == alignof(uint64_t));
static_assert(std::atomic_ref<uint64_t>::is_always_lock_free);

}  // namespace ambrel::internal

#endif  // AMBREL_INTERNAL_RAWHELPERS_H_
