// Metric numbers: one untagged 64-bit word that holds a signed integer or a
// double, read and written plainly or atomically.
//
// A number does not know its kind; operations whose meaning depends on it take
// the `Kind`. Integers keep their two's-complement bits and doubles their
// IEEE-754 bits, so the word 0 is zero under both kinds. Numbers are trivially
// copyable words; a number that several threads write must be touched through
// the ...Atomic operations only (all sequentially consistent).
//
//   number::Number sum;
//   sum.AddInt64Atomic(5);
//   sum.Emit(number::Int64Kind);  // "5"
#ifndef AMBREL_METRIC_NUMBER_NUMBER_H_
#define AMBREL_METRIC_NUMBER_NUMBER_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "internal/rawhelpers.h"
#include "metric/number/kind.h"

namespace ambrel::number {

class Number {
 public:
  // The word 0: integer 0 and +0.0.
  constexpr Number() noexcept = default;

  // --- reads ---
  Number AsNumber() const noexcept { return *this; }
  uint64_t AsRaw() const noexcept { return word_; }
  int64_t AsInt64() const noexcept { return internal::RawToInt64(word_); }
  double AsFloat64() const noexcept { return internal::RawToFloat64(word_); }

  // The same, from one atomic load.
  Number AsNumberAtomic() noexcept { return Number(AsRawAtomic()); }
  uint64_t AsRawAtomic() noexcept { return Atomic().load(); }
  int64_t AsInt64Atomic() noexcept { return internal::RawToInt64(AsRawAtomic()); }
  double AsFloat64Atomic() noexcept { return internal::RawToFloat64(AsRawAtomic()); }

  // The word in place, as itself, as an integer or as a double; the views
  // support plain and atomic access and are valid while the number lives.
  uint64_t* AsRawPtr() noexcept { return &word_; }
  internal::Int64Ref AsInt64Ptr() noexcept { return internal::RawPtrToInt64Ptr(&word_); }
  internal::Float64Ref AsFloat64Ptr() noexcept { return internal::RawPtrToFloat64Ptr(&word_); }

  // --- writes ---
  void SetNumber(Number nn) noexcept { word_ = nn.word_; }
  void SetRaw(uint64_t r) noexcept { word_ = r; }
  void SetInt64(int64_t i) noexcept { word_ = internal::Int64ToRaw(i); }
  void SetFloat64(double f) noexcept { word_ = internal::Float64ToRaw(f); }

  void SetNumberAtomic(Number nn) noexcept { Atomic().store(nn.word_); }
  void SetRawAtomic(uint64_t r) noexcept { Atomic().store(r); }
  void SetInt64Atomic(int64_t i) noexcept { Atomic().store(internal::Int64ToRaw(i)); }
  void SetFloat64Atomic(double f) noexcept { Atomic().store(internal::Float64ToRaw(f)); }

  // Store the new value and return the old one: plainly in two steps, or in one
  // atomic exchange.
  Number SwapNumber(Number nn) noexcept { return Number(SwapRaw(nn.word_)); }
  uint64_t SwapRaw(uint64_t r) noexcept {
    const uint64_t old = word_;
    word_ = r;
    return old;
  }
  int64_t SwapInt64(int64_t i) noexcept {
    return internal::RawToInt64(SwapRaw(internal::Int64ToRaw(i)));
  }
  double SwapFloat64(double f) noexcept {
    return internal::RawToFloat64(SwapRaw(internal::Float64ToRaw(f)));
  }

  Number SwapNumberAtomic(Number nn) noexcept { return Number(SwapRawAtomic(nn.word_)); }
  uint64_t SwapRawAtomic(uint64_t r) noexcept { return Atomic().exchange(r); }
  int64_t SwapInt64Atomic(int64_t i) noexcept {
    return internal::RawToInt64(SwapRawAtomic(internal::Int64ToRaw(i)));
  }
  double SwapFloat64Atomic(double f) noexcept {
    return internal::RawToFloat64(SwapRawAtomic(internal::Float64ToRaw(f)));
  }

  // --- additions ---
  // Integer addition wraps in two's complement (INT64_MAX + 1 is INT64_MIN).
  // The kind forms do nothing for a kind other than Int64Kind and Float64Kind.
  void AddInt64(int64_t i) noexcept { word_ += internal::Int64ToRaw(i); }
  void AddFloat64(double f) noexcept { SetFloat64(AsFloat64() + f); }
  void AddNumber(Kind k, Number nn) noexcept;
  void AddRaw(Kind k, uint64_t r) noexcept { AddNumber(k, Number(r)); }

  // One atomic fetch-and-add.
  void AddInt64Atomic(int64_t i) noexcept { Atomic().fetch_add(internal::Int64ToRaw(i)); }
  // A lock-free compare-and-swap loop.
  void AddFloat64Atomic(double f) noexcept;
  void AddNumberAtomic(Kind k, Number nn) noexcept;
  void AddRawAtomic(Kind k, uint64_t r) noexcept { AddNumberAtomic(k, Number(r)); }

  // --- compare-and-swap ---
  // One atomic compare-and-swap: stores the new word only when the word equals
  // the old one, and returns whether it stored. Doubles are compared by their
  // bits, so -0.0 does not match 0.0 and a NaN matches the same NaN.
  bool CompareAndSwapNumber(Number on, Number nn) noexcept {
    return CompareAndSwapRaw(on.word_, nn.word_);
  }
  bool CompareAndSwapRaw(uint64_t old_raw, uint64_t new_raw) noexcept {
    return Atomic().compare_exchange_strong(old_raw, new_raw);
  }
  bool CompareAndSwapInt64(int64_t oi, int64_t ni) noexcept {
    return CompareAndSwapRaw(internal::Int64ToRaw(oi), internal::Int64ToRaw(ni));
  }
  bool CompareAndSwapFloat64(double of, double nf) noexcept {
    return CompareAndSwapRaw(internal::Float64ToRaw(of), internal::Float64ToRaw(nf));
  }

  // --- comparisons: -1, 0 or 1 ---
  int CompareInt64(int64_t i) const noexcept { return Sign(AsInt64(), i); }
  // 0 whenever either side is NaN.
  int CompareFloat64(double f) const noexcept { return Sign(AsFloat64(), f); }
  // 0 for a kind other than Int64Kind and Float64Kind.
  int CompareNumber(Kind k, Number nn) const noexcept;
  int CompareRaw(Kind k, uint64_t r) const noexcept { return CompareNumber(k, Number(r)); }

  // The sign against the kind's zero; a NaN and every unknown kind count as zero.
  bool IsPositive(Kind k) const noexcept { return compareWithZero(k) > 0; }
  bool IsNegative(Kind k) const noexcept { return compareWithZero(k) < 0; }
  bool IsZero(Kind k) const noexcept { return compareWithZero(k) == 0; }

  // --- conversions ---
  // Float64Kind truncates toward zero, and gives INT64_MIN for NaN and for
  // values outside the int64 range; an unknown kind gives 0.
  int64_t CoerceToInt64(Kind k) const noexcept;
  // Int64Kind converts to the nearest double; an unknown kind gives 0.0.
  double CoerceToFloat64(Kind k) const noexcept;

  // "%d" of the integer, "%f" of the double (six digits after the point;
  // "+Inf", "-Inf", "NaN"), the empty text for an unknown kind.
  std::string Emit(Kind k) const;

  // The integer or the double; a NaN double for an unknown kind.
  std::variant<int64_t, double> AsInterface(Kind k) const noexcept;

  // The same word.
  friend bool operator==(Number, Number) = default;

 private:
  friend constexpr Number NewNumberFromRaw(uint64_t r) noexcept;

  constexpr explicit Number(uint64_t word) noexcept : word_(word) {}

  std::atomic_ref<uint64_t> Atomic() noexcept { return std::atomic_ref<uint64_t>(word_); }
  int compareWithZero(Kind k) const noexcept;

  template <class T>
  static int Sign(T a, T b) noexcept {
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
  }

  alignas(std::atomic_ref<uint64_t>::required_alignment) uint64_t word_ = 0;
};

static_assert(std::is_trivially_copyable_v<Number> && sizeof(Number) == sizeof(uint64_t));

constexpr Number NewNumberFromRaw(uint64_t r) noexcept { return Number(r); }
constexpr Number NewInt64Number(int64_t i) noexcept {
  return NewNumberFromRaw(internal::Int64ToRaw(i));
}
constexpr Number NewFloat64Number(double f) noexcept {
  return NewNumberFromRaw(internal::Float64ToRaw(f));
}

}  // namespace ambrel::number

#endif  // AMBREL_METRIC_NUMBER_NUMBER_H_
