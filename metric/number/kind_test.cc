/*
 * Checks names and bounds for both named kinds and for values that name none, comparing raw words
 * so that the exact bits count.
 */
#include "metric/number/kind.h"

#include <gtest/gtest.h>

#include "metric/number/number.h"

namespace ambrel::number {
namespace {

TEST(Kind, NamesAndBounds) {
  const struct {
    int8_t kind;
    const char* name;
    // For doubles, min is max with the sign bit set: 0x7fef... becomes 0xffef....
    uint64_t zero, min, max;  // words
  } cases[] = {
      {0, "Int64Kind", 0, 0x8000000000000000u, 0x7fffffffffffffffu},
      {1, "Float64Kind", 0, 0xffefffffffffffffu, 0x7fefffffffffffffu},
      {2, "Kind(2)", 0, 0, 0},
      {7, "Kind(7)", 0, 0, 0},
      {-1, "Kind(-1)", 0, 0, 0},
      {-128, "Kind(-128)", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Kind k{c.kind};
    EXPECT_EQ(String(k), c.name);
    EXPECT_EQ(Zero(k).AsRaw(), c.zero);
    EXPECT_EQ(Minimum(k).AsRaw(), c.min);
    EXPECT_EQ(Maximum(k).AsRaw(), c.max);
  }
  // Reads two of the words back as values, tying the table's hexadecimal to decimal bounds.
  EXPECT_EQ(Minimum(Float64Kind).AsFloat64(), -1.7976931348623157e308);
  EXPECT_EQ(Maximum(Int64Kind).AsInt64(), 9223372036854775807);
}

}  // namespace
}  // namespace ambrel::number
