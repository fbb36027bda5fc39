/*
 * Pins down kind names, accessors, list sharing and both output forms of attribute values. The
 * accessor tests separate two behaviours: scalar reads ignore the kind and reinterpret the word,
 * while list reads check the kind first. The last test is a table holding the text and JSON of
 * each value side by side, because the two forms differ for floats and for special characters.
 */
#include "attribute/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ambrel::attribute {
namespace {

TEST(Type, Names) {
  const struct {
    int64_t type;
    const char* name;
  } cases[] = {
      {0, "INVALID"},     {1, "BOOL"},
      {2, "INT64"},       {3, "FLOAT64"},
      {4, "STRING"},      {5, "BOOLSLICE"},
      {6, "INT64SLICE"},  {7, "FLOAT64SLICE"},
      {8, "STRINGSLICE"}, {9, "Type(9)"},
      {-1, "Type(-1)"},   {std::numeric_limits<int64_t>::min(), "Type(-9223372036854775808)"},
  };
  // `Type{n}` accepts numbers that name no kind, which is how the rows for 9, -1 and the smallest
  // integer reach the fallback form.
  for (const auto& c : cases) EXPECT_EQ(String(Type{c.type}), c.name) << c.type;
}

TEST(Value, ZeroValueIsInvalid) {
  const Value v;
  EXPECT_EQ(v.Type(), INVALID);
  EXPECT_EQ(v.Emit(), "unknown");
  EXPECT_EQ(v.AsInterface(), Interface(unknownValueType{}));
  auto [json, err] = v.MarshalJSON();
  EXPECT_FALSE(err);
  EXPECT_EQ(json, R"({"Type":"INVALID","Value":{}})");
  // Accessors of every sort may be called on an INVALID value; they read the default word, text
  // and an empty list.
  EXPECT_EQ(v.AsInt64(), 0);
  EXPECT_TRUE(v.AsString().empty());
  EXPECT_TRUE(v.AsStringSlice().empty());
}

TEST(Value, ScalarAccessorsReinterpretTheWord) {
  // The bits of 1.0 are a zero sign, a biased exponent of 1023 and a zero fraction, so the word is
  // 1023 * 2^52.
  EXPECT_EQ(Float64Value(1.0).AsInt64(), 4607182418800017408);
  // The word 2 has its lowest bit clear yet reads as true, so the flag is not taken from that bit
  // alone.
  EXPECT_TRUE(Int64Value(2).AsBool());
  EXPECT_EQ(Int64Value(5).AsString(), "");
  // -1 sets all 64 bits: an exponent of all ones with a non-zero fraction is a NaN.
  EXPECT_TRUE(std::isnan(Int64Value(-1).AsFloat64()));
  EXPECT_EQ(BoolValue(true).AsInt64(), 1);
  EXPECT_EQ(IntValue(-3).Type(), INT64);
  EXPECT_EQ(IntValue(-3).AsInt64(), -3);
  // A STRING never touches the word, which stays 0.
  EXPECT_EQ(StringValue("x").AsInt64(), 0);
}

TEST(Value, ListAccessorsGiveTheStoredListOnlyForTheirKind) {
  const Value v = Float64SliceValue({1.5, -2});
  EXPECT_EQ(v.Type(), FLOAT64SLICE);
  EXPECT_EQ(v.AsFloat64Slice(), (std::vector<double>{1.5, -2}));
  EXPECT_TRUE(v.AsInt64Slice().empty());
  EXPECT_TRUE(v.AsBoolSlice().empty());
  EXPECT_TRUE(v.AsStringSlice().empty());
  EXPECT_TRUE(Int64Value(3).AsInt64Slice().empty());

  // Copies and the dynamic value share the one list rather than copying it.
  const Value copy = v;
  // Addresses are compared, since comparing contents would also pass if the list had been copied.
  EXPECT_EQ(&copy.AsFloat64Slice(), &v.AsFloat64Slice());
  EXPECT_EQ(std::get<List<double>>(v.AsInterface()).get(), &v.AsFloat64Slice());

  const Value ints = IntSliceValue({1, 2});
  EXPECT_EQ(ints.Type(), INT64SLICE);
  EXPECT_EQ(ints.AsInt64Slice(), (std::vector<int64_t>{1, 2}));
}

TEST(Value, ListConstructorsCopyTheCallersList) {
  std::vector<bool> bools = {true, false};
  std::vector<int> ints = {1, 2};
  std::vector<int64_t> int64s = {3};
  std::vector<double> doubles = {0.5};
  std::vector<std::string> texts = {"a"};
  // The lists are passed as named variables, not temporaries, so the callers' lists remain usable
  // and can be changed below.
  const Value b = BoolSliceValue(bools);
  const Value i = IntSliceValue(ints);
  const Value i64 = Int64SliceValue(int64s);
  const Value d = Float64SliceValue(doubles);
  const Value s = StringSliceValue(texts);
  bools[0] = false;
  ints[0] = 9;
  int64s.push_back(4);
  doubles[0] = 7;
  texts[0] = "changed";
  EXPECT_EQ(b.AsBoolSlice(), (std::vector<bool>{true, false}));
  EXPECT_EQ(i.AsInt64Slice(), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(i64.AsInt64Slice(), (std::vector<int64_t>{3}));
  EXPECT_EQ(d.AsFloat64Slice(), (std::vector<double>{0.5}));
  EXPECT_EQ(s.AsStringSlice(), (std::vector<std::string>{"a"}));
}

TEST(Value, AsInterfaceByKind) {
  EXPECT_EQ(BoolValue(true).AsInterface(), Interface(true));
  EXPECT_EQ(Int64Value(-4).AsInterface(), Interface(int64_t{-4}));
  EXPECT_EQ(Float64Value(0.25).AsInterface(), Interface(0.25));
  EXPECT_EQ(StringValue("t").AsInterface(), Interface(std::string("t")));
  // Two list pointers are equal only when they point to the same list, so the pointer is followed
  // here to compare the elements.
  EXPECT_EQ(*std::get<List<std::string>>(StringSliceValue({"a", "b"}).AsInterface()),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*std::get<List<bool>>(BoolSliceValue({true}).AsInterface()), std::vector<bool>{true});
}

// Each value's text and JSON forms.
TEST(Value, EmitAndMarshalJSON) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    Value value;
    const char* emit;
    const char* json;  // null: MarshalJSON fails
  } cases[] = {
      {BoolValue(true), "true", R"({"Type":"BOOL","Value":true})"},
      {BoolValue(false), "false", R"({"Type":"BOOL","Value":false})"},
      {Int64Value(42), "42", R"({"Type":"INT64","Value":42})"},
      {Int64Value(std::numeric_limits<int64_t>::min()), "-9223372036854775808",
       R"({"Type":"INT64","Value":-9223372036854775808})"},
      {Float64Value(1000000), "1e+06", R"({"Type":"FLOAT64","Value":1000000})"},
      {Float64Value(1234567), "1.234567e+06", R"({"Type":"FLOAT64","Value":1234567})"},
      {Float64Value(123456), "123456", R"({"Type":"FLOAT64","Value":123456})"},
      {Float64Value(0.00001), "1e-05", R"({"Type":"FLOAT64","Value":0.00001})"},
      {Float64Value(0.0001), "0.0001", R"({"Type":"FLOAT64","Value":0.0001})"},
      {Float64Value(1.5), "1.5", R"({"Type":"FLOAT64","Value":1.5})"},
      {Float64Value(-2.5e-7), "-2.5e-07", R"({"Type":"FLOAT64","Value":-2.5e-7})"},
      {Float64Value(1e21), "1e+21", R"({"Type":"FLOAT64","Value":1e+21})"},
      // The JSON number form has no negative zero; the text form keeps the sign.
      {Float64Value(-0.0), "-0", R"({"Type":"FLOAT64","Value":0})"},
      {Float64Value(inf), "+Inf", nullptr},
      {Float64Value(-inf), "-Inf", nullptr},
      {Float64Value(std::nan("")), "NaN", nullptr},
      {StringValue("a<b>&\"c\"\u2028"), "a<b>&\"c\"\u2028",
       R"({"Type":"STRING","Value":"a\u003cb\u003e\u0026\"c\"\u2028"})"},
      {StringValue("\n\x01\xff"), "\n\x01\xff", R"({"Type":"STRING","Value":"\n\u0001\ufffd"})"},
      {BoolSliceValue({true, false}), "[true false]",
       R"({"Type":"BOOLSLICE","Value":[true,false]})"},
      {IntSliceValue({1, -2}), "[1 -2]", R"({"Type":"INT64SLICE","Value":[1,-2]})"},
      {Float64SliceValue({1e6, 0.5}), "[1e+06 0.5]",
       R"({"Type":"FLOAT64SLICE","Value":[1000000,0.5]})"},
      {Float64SliceValue({-0.0, 0.0}), "[-0 0]", R"({"Type":"FLOAT64SLICE","Value":[0,0]})"},
      {Float64SliceValue({1, std::nan("")}), "[1 NaN]", nullptr},
      {StringSliceValue({"a b", "c"}), "[a b c]", R"({"Type":"STRINGSLICE","Value":["a b","c"]})"},
      {StringSliceValue({}), "[]", R"({"Type":"STRINGSLICE","Value":[]})"},
      {Int64SliceValue({}), "[]", R"({"Type":"INT64SLICE","Value":[]})"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, as the checks below are the same for all rows.
    SCOPED_TRACE(c.emit);
    EXPECT_EQ(c.value.Emit(), c.emit);
    auto [json, err] = c.value.MarshalJSON();
    if (c.json == nullptr) {
      EXPECT_TRUE(err);
      // A failure must leave no partial text behind, even for the list {1, NaN}, whose first
      // element could be written.
      EXPECT_EQ(json, "");
    } else {
      EXPECT_FALSE(err) << err.message();
      EXPECT_EQ(json, c.json);
    }
  }
}

}  // namespace
}  // namespace ambrel::attribute
