#include "metric/number/kind.h"

#include <limits>

#include "metric/number/number.h"

#include "platform/text/numbers.h"

namespace ambrel::number {

std::string String(Kind k) {
  if (k == Int64Kind) return "Int64Kind";
  if (k == Float64Kind) return "Float64Kind";
  std::string out = "Kind(";
  text::AppendInt(out, static_cast<int8_t>(k));
  out += ')';
  return out;
}

Number Zero(Kind) noexcept { return Number(); }

Number Minimum(Kind k) noexcept {
  if (k == Int64Kind) return NewInt64Number(std::numeric_limits<int64_t>::min());
  if (k == Float64Kind) return NewFloat64Number(-std::numeric_limits<double>::max());
  return Number();
}

Number Maximum(Kind k) noexcept {
  if (k == Int64Kind) return NewInt64Number(std::numeric_limits<int64_t>::max());
  if (k == Float64Kind) return NewFloat64Number(std::numeric_limits<double>::max());
  return Number();
}

}  // namespace ambrel::number
