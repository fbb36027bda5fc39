/*
 * Pins the behaviour of attribute values as seen through their handles: kinds, getters, setters,
 * equality, text form and copying. Values come from a ValueStore or from the public makers, and
 * since a handle views a record, writes through a const handle show up in every handle on that
 * record. The copy tests rely on this: they keep a container handle from before the copy and
 * compare it afterwards, which tells a refilled container from a replaced one. The overlapping
 * copies at the end often judge the result by its JSON text, so they depend on AsString, which has
 * tests of its own.
 */
#include "model/pdata/attribute_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/pdata/attribute_map.h"
#include "model/pdata/attribute_testutil.h"

namespace ambrel::pdata {
namespace {

using testing::ValueStore;

// NaN differs from itself under IEEE rules, so it can show whether Equal stops at record identity
// or goes on to compare the numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(AttributeValueTest, TypeText) {
  // 8 and -1 lie just past both ends of the enumerators. The enum has int32_t as its fixed
  // underlying type, so casting them is well defined and String must answer with empty text.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "EMPTY"}, {1, "STRING"}, {2, "INT"},   {3, "DOUBLE"}, {4, "BOOL"},
      {5, "MAP"},   {6, "ARRAY"},  {7, "BYTES"}, {8, ""},       {-1, ""},
  };
  for (const auto& [t, want] : cases) {
    EXPECT_EQ(String(static_cast<AttributeValueType>(t)), want) << t;
  }
}

TEST(AttributeValueTest, GettersAnswerForEveryKindAndForNoRecord) {
  ValueStore vs;
  // A default handle has no record. The value getters still answer with zero values, because they
  // read through OrZero; Type is the exception and aborts, as the death check below shows.
  const AttributeValue none;
  EXPECT_EQ(none.StringVal(), "");
  EXPECT_EQ(none.IntVal(), 0);
  EXPECT_EQ(none.DoubleVal(), 0.0);
  EXPECT_FALSE(none.BoolVal());
  EXPECT_TRUE(none.BytesVal().IsNull());
  EXPECT_EQ(none.MapVal().Len(), 0);
  EXPECT_EQ(none.SliceVal().Len(), 0);
  EXPECT_DEATH(none.Type(), "views no record");

  // One record passes through several kinds from here on, so each check also shows that the former
  // member is gone.
  const AttributeValue i = vs.Int(5);
  EXPECT_EQ(i.Type(), AttributeValueTypeInt);
  EXPECT_EQ(i.IntVal(), 5);
  EXPECT_EQ(i.DoubleVal(), 0.0);  // no conversion between kinds
  EXPECT_EQ(i.StringVal(), "");

  // Setters replace the member whatever it was; zero values still count.
  i.SetDoubleVal(0);
  // The kind follows from which member is installed, not from its value: a double of 0 is still a
  // double, and the 5 stored before no longer reads back as an integer.
  EXPECT_EQ(i.Type(), AttributeValueTypeDouble);
  EXPECT_EQ(i.IntVal(), 0);
  i.SetStringVal("");
  EXPECT_EQ(i.Type(), AttributeValueTypeString);
  i.SetBoolVal(true);
  EXPECT_TRUE(i.BoolVal());
  EXPECT_EQ(vs.Empty().Type(), AttributeValueTypeEmpty);
}

// The argument is a view into the very text being replaced, so the setter has to build the new
// member before it drops the old one. Forty characters exceed the inline buffer of the common
// std::string implementations, which puts the text on the heap, where reading it after release is
// likelier to show.
TEST(AttributeValueTest, SetStringValFromItsOwnText) {
  const AttributeValue v = NewAttributeValueString(std::string(40, 'x'));
  v.SetStringVal(v.StringVal());
  EXPECT_EQ(v.StringVal(), std::string(40, 'x'));
}

TEST(AttributeValueTest, BytesShareTheirStorage) {
  ValueStore vs;
  protort::Slice<uint8_t> bytes{1, 2, 3};
  const AttributeValue v = vs.Bytes(bytes);
  EXPECT_TRUE(v.BytesVal().SharesWith(bytes));
  const AttributeValue copy = vs.Empty();
  v.CopyTo(copy);
  EXPECT_TRUE(copy.BytesVal().SharesWith(bytes));
  // Written through the caller's Slice after the copy was made, yet visible in the copy: one
  // storage serves the caller, the value and its copy. Byte values are thus the exception to deep
  // independence.
  bytes[0] = 9;
  EXPECT_EQ(copy.BytesVal()[0], 9);
}

TEST(AttributeValueTest, MapValAndSliceValOfOtherKindsAreDetached) {
  ValueStore vs;
  const AttributeValue s = vs.Str("text");
  // The value holds text, so this map belongs to nobody but the handle; the insert below lands in
  // it and leaves the string untouched.
  AttributeMap m = s.MapVal();
  m.InsertInt("k", 1);
  EXPECT_EQ(m.Len(), 1);
  EXPECT_EQ(s.Type(), AttributeValueTypeString);
  EXPECT_EQ(s.StringVal(), "text");
  EXPECT_NE(s.MapVal(), m);  // each call makes a new detached map

  // The kind is map here, but with no container to hand out the insert goes to a temporary map,
  // and the next MapVal starts empty again.
  const AttributeValue no_container = vs.MapWithoutContainer();
  no_container.MapVal().InsertInt("k", 1);
  EXPECT_EQ(no_container.MapVal().Len(), 0);
  vs.ArrayWithoutContainer().SliceVal().AppendEmpty();
  const AttributeValue arr = vs.Array({vs.Int(1)});
  // Comparing list handles tests whether they view the same list, not whether the elements match.
  // An array with a container hands out its own list on each call, unlike the detached case above.
  EXPECT_EQ(arr.SliceVal(), arr.SliceVal());
  EXPECT_EQ(arr.SliceVal().At(0).IntVal(), 1);
}

TEST(AttributeValueTest, DetachedValuesOutliveTheirMaker) {
  AttributeValueSlice slice = NewAttributeValueSlice();
  EXPECT_EQ(slice.Len(), 0);
  // Zero capacity, not just zero length, shows that a new list allocates no element storage.
  EXPECT_EQ(slice.orig->capacity(), 0u);
  // Copying the handle shares the list. Once the first handle is reset below, this one alone keeps
  // the list alive.
  const AttributeValueSlice copy = slice;
  slice = AttributeValueSlice();
  copy.AppendEmpty().SetStringVal("kept alive by the copy");
  EXPECT_EQ(copy.At(0).StringVal(), "kept alive by the copy");
}

TEST(AttributeValueTest, Equal) {
  ValueStore vs;
  const AttributeValue nan = vs.Double(kNaN);
  // An array element that is a map makes two arrays unequal whatever it holds, so even an exact
  // copy must differ, while the array still equals itself through record identity.
  const AttributeValue array_with_map = vs.Array({vs.Map({{"k", vs.Int(1)}})});
  const AttributeValue copy_of_array = vs.Empty();
  array_with_map.CopyTo(copy_of_array);
  // Both maps have two entries, so the length check cannot decide. dup against first_only finds
  // k=1 twice and never looks up z, giving true; first_only against dup finds k but no z, giving
  // false. Equal is therefore not symmetric when keys repeat.
  const AttributeValue dup = vs.Map({{"k", vs.Int(1)}, {"k", vs.Int(1)}});
  const AttributeValue first_only = vs.Map({{"k", vs.Int(1)}, {"z", vs.Int(5)}});
  struct Case {
    const char* name;
    AttributeValue a, b;
    bool want;
  };
  const Case cases[] = {
      {"same record holding NaN", nan, nan, true},
      {"two NaNs", nan, vs.Double(kNaN), false},
      {"0 and -0", vs.Double(0.0), vs.Double(-0.0), true},
      {"two empty values", vs.Empty(), vs.Empty(), true},
      {"empty and empty string", vs.Empty(), vs.Str(""), false},
      {"int 1 and double 1", vs.Int(1), vs.Double(1), false},
      {"equal strings", vs.Str("a"), vs.Str("a"), true},
      {"different ints", vs.Int(1), vs.Int(2), false},
      {"bools", vs.Bool(true), vs.Bool(true), true},
      {"maps in different order", vs.Map({{"a", vs.Int(1)}, {"b", vs.Str("x")}}),
       vs.Map({{"b", vs.Str("x")}, {"a", vs.Int(1)}}), true},
      {"maps of different length", vs.Map({{"a", vs.Int(1)}}), vs.Map({}), false},
      {"map values differ", vs.Map({{"a", vs.Int(1)}}), vs.Map({{"a", vs.Int(2)}}), false},
      {"no container and empty container", vs.MapWithoutContainer(), vs.Map({}), true},
      {"null bytes and empty bytes", vs.Bytes({}), vs.Bytes(protort::Slice<uint8_t>::Make(0)),
       true},
      {"different bytes", vs.Bytes({1, 2}), vs.Bytes({1, 3}), false},
      {"arrays", vs.Array({vs.Int(1), vs.Str("a")}), vs.Array({vs.Int(1), vs.Str("a")}), true},
      {"arrays of different length", vs.Array({vs.Int(1)}), vs.ArrayWithoutContainer(), false},
      {"array holding a map and its copy", array_with_map, copy_of_array, false},
      {"array holding a map and itself", array_with_map, array_with_map, true},
      {"repeated keys: each entry against the first match", dup, first_only, true},
      {"repeated keys: the other way round", first_only, dup, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a.Equal(c.b), c.want) << c.name;
}

TEST(AttributeValueTest, AsStringOfScalars) {
  ValueStore vs;
  // 5e-324 is the smallest positive double. In positional form its single digit sits at the 324th
  // decimal place, hence 323 zeros before the 5.
  const std::string five_e_minus_324 = "0." + std::string(323, '0') + "5";
  struct Case {
    AttributeValue v;
    std::string want;
  };
  // Digits are the shortest that read back as the same double, padded with zeros: 1e23 has no
  // exact double, and its nearest one would otherwise print as 99999999999999991611392. For bytes,
  // 0xff splits into the six-bit groups 63 and 48, which are "/" and "w", followed by two pads.
  const Case cases[] = {
      {vs.Empty(), ""},
      {vs.Str("a<b"), "a<b"},
      {vs.Int(-5), "-5"},
      {vs.Int(0), "0"},
      {vs.Double(1e21), "1" + std::string(21, '0')},
      {vs.Double(1e23), "100000000000000000000000"},
      {vs.Double(0.1), "0.1"},
      {vs.Double(1.0), "1"},
      {vs.Double(-0.0), "-0"},
      {vs.Double(1e-7), "0.0000001"},
      {vs.Double(1.5e-7), "0.00000015"},
      {vs.Double(5e-324), five_e_minus_324},
      {vs.Double(kNaN), "NaN"},
      {vs.Double(kInf), "+Inf"},
      {vs.Double(-kInf), "-Inf"},
      {vs.Bool(true), "true"},
      {vs.Bool(false), "false"},
      {vs.Bytes({1, 2, 3}), "AQID"},
      {vs.Bytes({0xff}), "/w=="},
      {vs.Bytes({}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.AsString(), c.want) << c.want;
}

TEST(AttributeValueTest, AsStringOfMapsAndArraysIsJSON) {
  ValueStore vs;
  struct Case {
    const char* name;
    AttributeValue v;
    std::string want;
  };
  const Case cases[] = {
      {"empty map", vs.Map({}), "{}"},
      {"map without container", vs.MapWithoutContainer(), "{}"},
      {"empty array", vs.Array({}), "[]"},
      {"keys in byte order", vs.Map({{"b", vs.Int(2)}, {"a", vs.Int(1)}, {"B", vs.Int(0)}}),
       R"({"B":0,"a":1,"b":2})"},
      {"every kind",
       vs.Map({{"s", vs.Str("x")},
               {"i", vs.Int(-3)},
               {"d", vs.Double(2.5)},
               {"t", vs.Bool(true)},
               {"n", vs.Empty()},
               {"y", vs.Bytes({1, 2, 3})},
               {"z", vs.Bytes({})},
               {"m", vs.Map({{"x", vs.Int(1)}})},
               {"a", vs.Array({vs.Int(1), vs.Str("two")})}}),
       R"({"a":[1,"two"],"d":2.5,"i":-3,"m":{"x":1},"n":null,"s":"x","t":true,"y":"AQID","z":null})"},
      {"floats",
       vs.Array({vs.Double(1e21), vs.Double(1e-7), vs.Double(1.5e-7), vs.Double(1e20),
                 vs.Double(1e-6), vs.Double(0), vs.Double(-0.0), vs.Double(1e23)}),
       "[1e+21,1e-7,1.5e-7,100000000000000000000,0.000001,0,-0,1e+23]"},
      {"escapes",
       vs.Array({vs.Str("<a&b>\"\\\n\r\t\b\x01"), vs.Str("\xe2\x80\xa8\xe2\x80\xa9"),
                 vs.Str("bad\xff\xc0\xaf")}),
       R"(["\u003ca\u0026b\u003e\"\\\n\r\t\u0008\u0001","\u2028\u2029","bad\ufffd\ufffd\ufffd"])"},
      {"escaped keys", vs.Map({{"<k>", vs.Int(1)}}), R"({"\u003ck\u003e":1})"},
      {"array holding a map", vs.Array({vs.Map({{"k", vs.Int(1)}}), vs.Array({})}),
       R"(["\u003cInvalid array value\u003e","\u003cInvalid array value\u003e"])"},
      {"last repeated key wins", vs.Map({{"k", vs.Int(1)}, {"k", vs.Int(2)}}), R"({"k":2})"},
      {"NaN in a map", vs.Map({{"a", vs.Int(1)}, {"b", vs.Double(kNaN)}}), ""},
      {"infinity in an array", vs.Array({vs.Int(1), vs.Double(kInf)}), ""},
      {"infinity in a nested map", vs.Map({{"m", vs.Map({{"x", vs.Double(-kInf)}})}}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.AsString(), c.want) << c.name;
}

TEST(AttributeValueTest, CopyOfAMapReusesTheDestinationsContainer) {
  ValueStore vs;
  const AttributeValue src = vs.Map({{"a", vs.Int(1)}, {"b", vs.Int(2)}});
  const AttributeValue dst = vs.Map({{"old", vs.Str("x")}});
  // Taken before the copy, so that it can prove afterwards that the destination's container was
  // refilled rather than exchanged.
  const AttributeMap before = dst.MapVal();
  src.CopyTo(dst);
  EXPECT_EQ(before, dst.MapVal());
  // The entry "old" must be gone: a copy replaces the former entries and does not merge with them.
  EXPECT_EQ(testing::Keys(before), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(dst.Equal(src));

  // The copy is deep: changing one side leaves the other.
  dst.MapVal().UpsertInt("a", 10);
  EXPECT_EQ(src.MapVal().Get("a").first.IntVal(), 1);
}

TEST(AttributeValueTest, CopyOfContainerKinds) {
  ValueStore vs;
  // A map into an int: a map with a new container.
  const AttributeValue i = vs.Int(7);
  vs.Map({{"a", vs.Int(1)}}).CopyTo(i);
  EXPECT_EQ(i.Type(), AttributeValueTypeMap);
  EXPECT_EQ(i.MapVal().Len(), 1);

  // A map without a container leaves the destination a map without one; a
  // later copy with entries fills a new container.
  const AttributeValue d = vs.Map({{"x", vs.Int(1)}});
  vs.MapWithoutContainer().CopyTo(d);
  EXPECT_EQ(d.Type(), AttributeValueTypeMap);
  // Looks at the record itself, because MapVal would answer with an empty detached map and hide
  // whether a container is present.
  EXPECT_EQ(d.orig->GetKvlistValue(), nullptr);
  vs.Map({{"y", vs.Int(2)}}).CopyTo(d);
  EXPECT_EQ(testing::Keys(d.MapVal()), (std::vector<std::string>{"y"}));

  // Arrays: the destination's element list is reused and refilled.
  const AttributeValue arr = vs.Array({vs.Int(1), vs.Int(2), vs.Int(3)});
  const AttributeValueSlice elements = arr.SliceVal();
  vs.Array({vs.Str("a"), vs.Map({{"k", vs.Int(1)}})}).CopyTo(arr);
  // The list shrinks from three elements to two in place, and the handle taken earlier sees the
  // new contents. Element 1 changes from an integer to a map on the way.
  EXPECT_EQ(arr.SliceVal(), elements);
  ASSERT_EQ(elements.Len(), 2);
  EXPECT_EQ(elements.At(0).StringVal(), "a");
  EXPECT_EQ(elements.At(1).MapVal().Get("k").first.IntVal(), 1);

  // A scalar or an empty value drops the container.
  vs.Str("s").CopyTo(arr);
  EXPECT_EQ(arr.Type(), AttributeValueTypeString);
  vs.Empty().CopyTo(arr);
  EXPECT_EQ(arr.Type(), AttributeValueTypeEmpty);

  // Onto itself: nothing changes.
  const AttributeValue m = vs.Map({{"k", vs.Int(1)}});
  const AttributeMap entries = m.MapVal();
  // A copy that cleared the destination before reading would lose the entry here, as source and
  // destination are one record.
  m.CopyTo(m);
  EXPECT_EQ(m.MapVal(), entries);
  EXPECT_EQ(entries.Len(), 1);
}

// A value copied into a value that holds it (an entry or an element of the
// destination, at any depth) is read whole before the destination changes.
TEST(AttributeValueTest, CopyIntoTheValueThatHoldsTheSource) {
  ValueStore vs;
  const AttributeValue scalar_owner =
      vs.Map({{"a", vs.Int(1)}, {"b", vs.Str(std::string(40, 'b'))}});
  // Installing the string drops the map container in which the source lives, so the text must be
  // secured before the old member goes.
  scalar_owner.MapVal().Get("b").first.CopyTo(scalar_owner);
  EXPECT_EQ(scalar_owner.Type(), AttributeValueTypeString);
  EXPECT_EQ(scalar_owner.StringVal(), std::string(40, 'b'));

  const AttributeValue int_owner = vs.Array({vs.Str("x"), vs.Array({vs.Int(7)})});
  // The source sits two arrays deep, so a check of the destination's direct elements alone would
  // not find it.
  int_owner.SliceVal().At(1).SliceVal().At(0).CopyTo(int_owner);
  EXPECT_EQ(int_owner.Type(), AttributeValueTypeInt);
  EXPECT_EQ(int_owner.IntVal(), 7);

  // A map entry into its map: the destination keeps its container, which ends
  // with the entry's entries.
  const AttributeValue map_owner =
      vs.Map({{"a", vs.Int(1)}, {"m", vs.Map({{"x", vs.Str("y")}})}, {"c", vs.Int(3)}});
  const AttributeMap entries = map_owner.MapVal();
  // The source's entries hang off the second of the three entries that the refill overwrites. They
  // have to be read out first, after which the list goes from three entries to one.
  entries.Get("m").first.CopyTo(map_owner);
  EXPECT_EQ(map_owner.MapVal(), entries);
  EXPECT_EQ(map_owner.AsString(), R"({"x":"y"})");

  const AttributeValue array_owner = vs.Array({vs.Array({vs.Int(5), vs.Str("z")}), vs.Int(6)});
  array_owner.SliceVal().At(0).CopyTo(array_owner);
  EXPECT_EQ(array_owner.AsString(), R"([5,"z"])");

  // The element list of an array into the list that holds it.
  const AttributeValue list_owner = vs.Array({vs.Array({vs.Int(5)}), vs.Int(6)});
  // Starts from list handles instead of values, so the overlap has to be noticed on the list's own
  // copy path too.
  list_owner.SliceVal().At(0).SliceVal().CopyTo(list_owner.SliceVal());
  EXPECT_EQ(list_owner.AsString(), "[5]");
}

// A value copied into a value nested inside it (an entry or an element of
// the source, at any depth), with and without room in the destination's
// containers: the destination ends with a copy of the source as it was, and
// the copy ends.
TEST(AttributeValueTest, CopyIntoAValueNestedInTheSource) {
  ValueStore vs;
  const AttributeValue map = vs.Map({{"a", vs.Int(1)}, {"m", vs.Map({{"x", vs.Int(2)}})}});
  // The text is taken now because the copy changes the source as well. With {"a":1,"m":{"x":2}} as
  // the old text, the result is that text placed under "m": exactly one more level. Reading the
  // source while writing would meet the growing copy again and not end.
  const std::string map_before = map.AsString();
  map.CopyTo(map.MapVal().Get("m").first);
  EXPECT_EQ(map.AsString(), R"({"a":1,"m":)" + map_before + "}");

  const AttributeValue deep = vs.Map({{"m", vs.Map({{"n", vs.Map({{"x", vs.Int(2)}})}})}});
  const std::string deep_before = deep.AsString();
  deep.CopyTo(deep.MapVal().Get("m").first.MapVal().Get("n").first);
  EXPECT_EQ(deep.AsString(), R"({"m":{"n":)" + deep_before + "}}");

  // Arrays whose inner array has too little room for the copy, and enough.
  for (const AttributeValue& inner : {vs.Array({vs.Int(2)}), vs.Array({vs.Int(2), vs.Int(3)})}) {
    // The array holds its own copy of inner, so inner stays as it was and supplies the expected
    // length below: 1 in the first round, 2 in the second.
    const AttributeValue array = vs.Array({vs.Int(1), inner});
    array.CopyTo(array.SliceVal().At(1));
    // Elements are checked one by one because AsString turns an array inside an array into a
    // placeholder text, which would hide the nested contents.
    const AttributeValueSlice copy = array.SliceVal().At(1).SliceVal();
    ASSERT_EQ(copy.Len(), 2);
    EXPECT_EQ(copy.At(0).IntVal(), 1);
    EXPECT_EQ(copy.At(1).SliceVal().Len(), inner.SliceVal().Len());

    const AttributeValue list_owner = vs.Array({vs.Int(1), inner});
    // The same overlap once more between the two element lists, without going through the values
    // that own them.
    list_owner.SliceVal().CopyTo(list_owner.SliceVal().At(1).SliceVal());
    const AttributeValueSlice list_copy = list_owner.SliceVal().At(1).SliceVal();
    ASSERT_EQ(list_copy.Len(), 2);
    EXPECT_EQ(list_copy.At(0).IntVal(), 1);
    EXPECT_EQ(list_copy.At(1).SliceVal().Len(), inner.SliceVal().Len());
  }

  const AttributeValue entries = vs.Map({{"a", vs.Int(1)}, {"m", vs.Map({{"x", vs.Int(2)}})}});
  // The entry-list counterpart: the outer map's list goes into the list of its own entry "m", and
  // the inner "m" in the result still shows the original {"x":2}.
  entries.MapVal().CopyTo(entries.MapVal().Get("m").first.MapVal());
  EXPECT_EQ(entries.AsString(), R"({"a":1,"m":{"a":1,"m":{"x":2}}})");
}

}  // namespace
}  // namespace ambrel::pdata
