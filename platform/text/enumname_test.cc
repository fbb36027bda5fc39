/*
 * Runs both lookups over one table of values inside and outside the three names.
 */
#include "platform/text/enumname.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

namespace ambrel::text {
namespace {

constexpr std::string_view kNames[] = {"ZERO", "ONE", "TWO"};

TEST(EnumNameTest, NamesOnlyTheIndexedValues) {
  struct Case {
    int64_t v;
    std::optional<std::string_view> name;
    std::string_view or_number;
  };
  // The cases take the first and last index, the one just past the end, -1, and both limits of
  // int64_t, where a narrowing or a negation of the value would show.
  const Case cases[] = {
      {0, "ZERO", "ZERO"},
      {2, "TWO", "TWO"},
      {3, std::nullopt, "Kind(3)"},
      {-1, std::nullopt, "Kind(-1)"},
      {std::numeric_limits<int64_t>::min(), std::nullopt, "Kind(-9223372036854775808)"},
      {std::numeric_limits<int64_t>::max(), std::nullopt, "Kind(9223372036854775807)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(EnumName(kNames, c.v), c.name);
    EXPECT_EQ(EnumNameOrNumber(kNames, c.v, "Kind"), c.or_number);
  }
}

}  // namespace
}  // namespace ambrel::text
