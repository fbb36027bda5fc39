/*
 * Pins down the exact text of attribute values and sets, since the comparison messages are matched
 * character by character. One test runs a table of single values through the appending function;
 * the other checks whole sets and their key order.
 */
#include "internal/scrapertest/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ambrel::scrapertest {
namespace {

TEST(FormatTest, Values) {
  using pdata::RawList;
  using pdata::RawMap;
  using pdata::RawValue;
  // The rows sit at the edges of each form: 123456 stays plain while 1e6 gets an exponent, 0.1 +
  // 0.2 needs 17 digits, and negative zero keeps its sign.
  const struct {
    RawValue v;
    std::string want;
  } cases[] = {
      {RawValue(), "<nil>"},
      {std::string("a b:c"), "a b:c"},
      {std::string(), ""},
      {int64_t{-42}, "-42"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
      {1.5, "1.5"},
      {2.0, "2"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e6, "1e+06"},
      {123456.0, "123456"},
      {1e-5, "1e-05"},
      {-0.0, "-0"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
      {true, "true"},
      {false, "false"},
      {protort::Slice<uint8_t>{104, 0, 255}, "[104 0 255]"},
      {protort::Slice<uint8_t>(), "[]"},
      {RawList{}, "[]"},
      {RawList{std::string("a"), int64_t{1}, RawValue(), std::string("<Invalid array value>")},
       "[a 1 <nil> <Invalid array value>]"},
      {RawMap{}, "map[]"},
      {RawMap{{"z", int64_t{1}}, {"B", true}, {"a", RawMap{{"y", 2.5}, {"x", RawList{}}}}},
       "map[B:true a:map[x:[] y:2.5] z:1]"},
  };
  for (const auto& c : cases) {
    // Starting from a non-empty string shows that the value is appended and that earlier text
    // survives, even when the value adds nothing.
    std::string got = "<";
    AppendValue(got, c.v);
    EXPECT_EQ(got, "<" + c.want);
  }
}

TEST(FormatTest, AttributeSetKeysAscendByByte) {
  EXPECT_EQ(FormatAttributes(pdata::RawMap{}), "map[]");
  // Keys are given unsorted. By first byte they order as Z (90), d (100), t (116) and 0xc3 (195).
  EXPECT_EQ(FormatAttributes(pdata::RawMap{{"\xc3\xa9", std::string("e")},
                                           {"table", std::string("public.table1")},
                                           {"database", std::string("vorn")},
                                           {"Z", pdata::RawValue()}}),
            "map[Z:<nil> database:vorn table:public.table1 \xc3\xa9:e]");
}

}  // namespace
}  // namespace ambrel::scrapertest
