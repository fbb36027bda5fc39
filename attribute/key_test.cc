/*
 * Checks that the builders join the key with a value of the expected kind and text, and that a
 * pair is valid only with a non-empty key and a kind other than INVALID.
 */
#include "attribute/key.h"

#include <gtest/gtest.h>

namespace ambrel::attribute {
namespace {

// The `int` builders must give the 64-bit kinds, as `int` has no kind of its own. The last two
// rows cover the free functions.
TEST(Key, BuildersPairTheKeyWithTheirConstructorsValue) {
  const Key k("k");
  const struct {
    KeyValue kv;
    Type type;
    const char* emit;
  } cases[] = {
      {k.Bool(true), BOOL, "true"},     {k.BoolSlice({false}), BOOLSLICE, "[false]"},
      {k.Int(-1), INT64, "-1"},         {k.IntSlice({1, 2}), INT64SLICE, "[1 2]"},
      {k.Int64(7), INT64, "7"},         {k.Int64Slice({7}), INT64SLICE, "[7]"},
      {k.Float64(0.5), FLOAT64, "0.5"}, {k.Float64Slice({0.5}), FLOAT64SLICE, "[0.5]"},
      {k.String("s"), STRING, "s"},     {k.StringSlice({"s", "t"}), STRINGSLICE, "[s t]"},
      {String("k", "v"), STRING, "v"},  {Int64("k", -9), INT64, "-9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.emit);
    EXPECT_EQ(c.kv.Key, k);
    EXPECT_EQ(c.kv.Value.Type(), c.type);
    EXPECT_EQ(c.kv.Value.Emit(), c.emit);
    EXPECT_TRUE(c.kv.Valid());
  }
}

TEST(KeyValue, ValidNeedsAKeyAndAKnownKind) {
  EXPECT_FALSE(Key("").Defined());
  EXPECT_TRUE(Key("a").Defined());
  EXPECT_FALSE(Key("").Int64(1).Valid());
  EXPECT_FALSE((KeyValue{Key("a"), Value()}).Valid());
  EXPECT_FALSE(KeyValue{}.Valid());
  // An empty text is still a STRING, so the pair stays valid.
  EXPECT_TRUE(Key("a").String("").Valid());
}

}  // namespace
}  // namespace ambrel::attribute
