/*
 * Maps a number kind to its name and bounds, with a fallback for values that name no kind.
 */
#include "metric/number/kind.h"

#include <array>
#include <limits>
#include <string_view>

#include "metric/number/number.h"
#include "platform/text/enumname.h"

namespace ambrel::number {

std::string String(Kind k) {
  // Indexed by the kind's value, so the order must follow the constants: 0, then 1.
  static constexpr std::array<std::string_view, 2> kNames = {"Int64Kind", "Float64Kind"};
  return text::EnumNameOrNumber(kNames, static_cast<int8_t>(k), "Kind");
}

Number Zero(Kind) noexcept { return Number(); }

Number Minimum(Kind k) noexcept {
  if (k == Int64Kind) return NewInt64Number(std::numeric_limits<int64_t>::min());
  // Negates max because min() of a double is the smallest positive normal value, not the lowest.
  if (k == Float64Kind) return NewFloat64Number(-std::numeric_limits<double>::max());
  return Number();
}

Number Maximum(Kind k) noexcept {
  if (k == Int64Kind) return NewInt64Number(std::numeric_limits<int64_t>::max());
  if (k == Float64Kind) return NewFloat64Number(std::numeric_limits<double>::max());
  return Number();
}

}  // namespace ambrel::number
