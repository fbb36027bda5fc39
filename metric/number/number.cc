#include "metric/number/number.h"

#include <limits>

#include "platform/text/floats.h"
#include "platform/text/numbers.h"

namespace ambrel::number {

void Number::AddNumber(Kind k, Number nn) noexcept {
  if (k == Int64Kind) {
    AddInt64(nn.AsInt64());
  } else if (k == Float64Kind) {
    AddFloat64(nn.AsFloat64());
  }
}

void Number::AddFloat64Atomic(double f) noexcept {
  auto word = Atomic();
  for (;;) {
    // The loaded word itself is the expected value, so a NaN word (whose
    // payload a float round trip need not keep) is swapped on the first pass.
    uint64_t old = word.load();
    if (word.compare_exchange_strong(old,
                                     internal::Float64ToRaw(internal::RawToFloat64(old) + f))) {
      return;
    }
  }
}

void Number::AddNumberAtomic(Kind k, Number nn) noexcept {
  if (k == Int64Kind) {
    AddInt64Atomic(nn.AsInt64());
  } else if (k == Float64Kind) {
    AddFloat64Atomic(nn.AsFloat64());
  }
}

int Number::CompareNumber(Kind k, Number nn) const noexcept {
  if (k == Int64Kind) return CompareInt64(nn.AsInt64());
  if (k == Float64Kind) return CompareFloat64(nn.AsFloat64());
  return 0;
}

int Number::compareWithZero(Kind k) const noexcept { return CompareNumber(k, Number()); }

int64_t Number::CoerceToInt64(Kind k) const noexcept {
  if (k == Int64Kind) return AsInt64();
  if (k == Float64Kind) {
    // [-2^63, 2^63) is exactly the range that truncates into int64; NaN fails
    // both comparisons.
    constexpr double kLimit = 9223372036854775808.0;
    const double f = AsFloat64();
    if (f >= -kLimit && f < kLimit) return static_cast<int64_t>(f);
    return std::numeric_limits<int64_t>::min();
  }
  return 0;
}

double Number::CoerceToFloat64(Kind k) const noexcept {
  if (k == Int64Kind) return static_cast<double>(AsInt64());
  if (k == Float64Kind) return AsFloat64();
  return 0.0;
}

std::string Number::Emit(Kind k) const {
  if (k == Int64Kind) return text::FormatInt(AsInt64());
  if (k == Float64Kind) return text::FormatFloat(AsFloat64(), 'f', 6);
  return std::string();
}

std::variant<int64_t, double> Number::AsInterface(Kind k) const noexcept {
  if (k == Int64Kind) return AsInt64();
  if (k == Float64Kind) return AsFloat64();
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace ambrel::number
