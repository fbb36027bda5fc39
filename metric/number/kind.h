// The kinds of metric numbers.
#ifndef AMBREL_METRIC_NUMBER_KIND_H_
#define AMBREL_METRIC_NUMBER_KIND_H_

#include <cstdint>
#include <string>

namespace ambrel::number {

class Number;  // metric/number/number.h

// Which scalar a `Number` holds. Any value can be held; only the two below name
// a kind.
enum class Kind : int8_t {};

inline constexpr Kind Int64Kind{0};
inline constexpr Kind Float64Kind{1};

// "Int64Kind", "Float64Kind", or "Kind(<n>)" with n in signed decimal.
std::string String(Kind k);

// The kind's zero, smallest and largest number: integer 0, INT64_MIN and
// INT64_MAX; 0.0 and the largest finite double negated and as it is; the word 0
// for every other kind.
Number Zero(Kind k) noexcept;
Number Minimum(Kind k) noexcept;
Number Maximum(Kind k) noexcept;

}  // namespace ambrel::number

#endif  // AMBREL_METRIC_NUMBER_KIND_H_
