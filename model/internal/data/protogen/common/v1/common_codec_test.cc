// The binary encoding of the shared records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "platform/protort/testing/codec_testing.h"

namespace ambrel::proto::common::v1 {
namespace {

using protort::Slice;
using protort::test::Encoded;
using protort::test::Hex;
using protort::test::ToHex;

// A single member record converts to the variant, so Value(AnyValue_IntValue{0}) sets member 3.
// The variant is moved because its array and list members own their records through unique_ptr.
AnyValue Value(isAnyValue_Value v) {
  AnyValue a;
  a.Value = std::move(v);
  return a;
}

// Passing {} for v selects std::monostate, which gives a pair whose value has no member.
KeyValue Kv(std::string key, isAnyValue_Value v) {
  KeyValue kv;
  kv.Key = std::move(key);
  kv.Value.Value = std::move(v);
  return kv;
}

TEST(CommonCodecTest, ValuesAsWritten) {
  // Filled by emplace_back inside a lambda because an initializer list would have to copy its
  // elements, and the one-of's owning members cannot be copied.
  const std::vector<std::pair<AnyValue, std::string>> cases = [] {
    std::vector<std::pair<AnyValue, std::string>> c;
    c.emplace_back(AnyValue(), "");
    // Each key byte is the field number shifted left by three, plus the wire type: member 1 with
    // wire type 2 gives 0a, and member 4 with wire type 1 gives 21. Zero values are written too,
    // since the key alone tells a set member from no member.
    c.emplace_back(Value(AnyValue_StringValue{}), "0a 00");
    c.emplace_back(Value(AnyValue_BoolValue{false}), "10 00");
    c.emplace_back(Value(AnyValue_BoolValue{true}), "10 01");
    c.emplace_back(Value(AnyValue_IntValue{0}), "18 00");
    // A negative integer is written as its 64-bit two's complement: nine bytes carry 63 bits and a
    // tenth carries the last, hence 01 at the end.
    c.emplace_back(Value(AnyValue_IntValue{-1}), "18 ff ff ff ff ff ff ff ff ff 01");
    c.emplace_back(Value(AnyValue_DoubleValue{0}), "21 00 00 00 00 00 00 00 00");
    // A null record reference writes nothing and so reads back as no member, while the empty
    // record in the next case keeps its key and a zero length.
    c.emplace_back(Value(AnyValue_ArrayValue{}), "");
    c.emplace_back(Value(AnyValue_ArrayValue{std::make_unique<ArrayValue>()}), "2a 00");
    c.emplace_back(Value(AnyValue_KvlistValue{std::make_unique<KeyValueList>()}), "32 00");
    c.emplace_back(Value(AnyValue_BytesValue{Slice<uint8_t>::Make(0)}), "3a 00");
    c.emplace_back(Value(AnyValue_BytesValue{Slice<uint8_t>{0xff}}), "3a 01 ff");
    // A set bytes member holding no list is written like an empty one, so
    // that it reads back as a bytes value.
    c.emplace_back(Value(AnyValue_BytesValue{}), "3a 00");
    return c;
  }();
  for (const auto& [value, hex] : cases) {
    SCOPED_TRACE(hex);
    EXPECT_EQ(Encoded(value), hex);
  }

  // Elements without a member still take a key and a zero length, so the list keeps its count.
  ArrayValue two;
  two.Values.resize(2);
  EXPECT_EQ(Encoded(two), "0a 00 0a 00");
  // The embedded value is written even when empty, as 12 00, but an empty key string is left out.
  EXPECT_EQ(Encoded(Kv("k", {})), "0a 01 6b 12 00");
  EXPECT_EQ(Encoded(Kv("", {})), "12 00");
  // The 03 after 12 counts the nested bytes 0a 01 76.
  EXPECT_EQ(Encoded(Kv("k", AnyValue_StringValue{"v"})), "0a 01 6b 12 03 0a 01 76");

  InstrumentationLibrary lib;
  EXPECT_EQ(lib.Size(), 0u);
  EXPECT_TRUE(lib.Marshal().value.empty());
  lib.Name = "a";
  EXPECT_EQ(Encoded(lib), "0a 01 61");

  StringKeyValue skv;
  skv.Value = "v";
  EXPECT_EQ(Encoded(skv), "12 01 76");

  // Length 128 is the first to need a two-byte varint, 80 01. The eight characters compared are
  // three hex bytes and two spaces.
  KeyValue long_key = Kv(std::string(128, 'x'), {});
  EXPECT_EQ(Encoded(long_key).substr(0, 8), "0a 80 01");
}

TEST(CommonCodecTest, NestedValuesRoundTrip) {
  AnyValue v = Value(AnyValue_KvlistValue{std::make_unique<KeyValueList>()});
  auto& list = *std::get<AnyValue_KvlistValue>(v.Value).KvlistValue;
  // These bytes are not valid UTF-8; they must come back unchanged, without a text check.
  list.Values.push_back(Kv("s", AnyValue_StringValue{"\xff\xfe not text"}));
  list.Values.push_back(Kv("d", AnyValue_DoubleValue{-2.5}));
  auto array = std::make_unique<ArrayValue>();
  array->Values.push_back(Value(AnyValue_BoolValue{false}));
  array->Values.push_back(Value(AnyValue_BytesValue{Slice<uint8_t>{1, 2, 3}}));
  array->Values.push_back(AnyValue());
  list.Values.push_back(Kv("a", AnyValue_ArrayValue{std::move(array)}));

  AnyValue back;
  // An Error converts to true when it holds a failure, so the false expected here means the read
  // succeeded.
  ASSERT_FALSE(back.Unmarshal(v.Marshal().value));
  EXPECT_EQ(back, v) << back.String();
  EXPECT_EQ(back.Size(), v.Size());
}

TEST(CommonCodecTest, ReadingMergesAndReplaces) {
  KeyValue kv;
  kv.Key = "kept";
  // Reading does not reset the record first: the input has no key field, so "kept" stays.
  ASSERT_FALSE(kv.Unmarshal(Hex("12 03 0a 01 76")));
  EXPECT_EQ(kv, Kv("kept", AnyValue_StringValue{"v"}));
  ASSERT_FALSE(kv.Unmarshal(Hex("12 00")));
  EXPECT_EQ(kv.Value, Value(AnyValue_StringValue{"v"})) << "an empty value field keeps the member";
  // 18 07 inside the value replaces the string member with the integer 7, and of the two key
  // fields the later one, "b", wins.
  ASSERT_FALSE(kv.Unmarshal(Hex("12 02 18 07  0a 01 61  0a 01 62")));
  EXPECT_EQ(kv, Kv("b", AnyValue_IntValue{7}));

  AnyValue any;
  ASSERT_FALSE(any.Unmarshal(Hex("0a 01 61 18 05")));
  EXPECT_EQ(any, Value(AnyValue_IntValue{5}));
  // The first array holds one empty value and the second one true boolean. Merging would leave two
  // elements.
  ASSERT_FALSE(any.Unmarshal(Hex("2a 02 0a 00  2a 04 0a 02 10 01")));
  ASSERT_NE(any.GetArrayValue(), nullptr);
  ASSERT_EQ(any.GetArrayValue()->Values.size(), 1u) << "members are replaced, not merged";
  EXPECT_TRUE(any.GetArrayValue()->Values[0].GetBoolValue());

  AnyValue bytes;
  ASSERT_FALSE(bytes.Unmarshal(Hex("3a 00")));
  // Index 7 is the bytes member, as index 0 stands for no member.
  ASSERT_EQ(bytes.Value.index(), 7u);
  EXPECT_FALSE(bytes.GetBytesValue().IsNull());
  EXPECT_EQ(Encoded(bytes), "3a 00");

  KeyValue raw;
  ASSERT_FALSE(raw.Unmarshal(Hex("0a 02 ff 00")));
  // The length is passed explicitly because the literal alone would end at its zero byte.
  EXPECT_EQ(raw.Key, std::string("\xff\0", 2)) << "any bytes, copied as they are";

  InstrumentationLibrary lib;
  ASSERT_FALSE(lib.Unmarshal(Hex("")));
  ASSERT_FALSE(lib.Unmarshal(Hex("18 05 21 00 00 00 00 00 00 00 00")));
  EXPECT_EQ(lib, InstrumentationLibrary()) << "unknown fields only";
  // An unknown group with a nested one, closed by end keys of any number.
  ASSERT_FALSE(lib.Unmarshal(Hex("1b 0a 01 78 23 2c 14 0a 01 61")));
  // The 0a 01 78 inside the skipped group must not reach Name; only the field after the group's
  // end does.
  EXPECT_EQ(lib.Name, "a");
  EXPECT_EQ(lib.Unmarshal(Hex("1b 0a 01 78")), errors::ErrUnexpectedEOF());
  // A key of field number 2^32 + 1 is read as field 1.
  ASSERT_FALSE(lib.Unmarshal(Hex("8a 80 80 80 80 01 01 62")));
  // The sixth key byte adds 2^35, which the shift by three turns into 2^32; cutting the number to
  // 32 bits leaves 1.
  EXPECT_EQ(lib.Name, "b");
}

TEST(CommonCodecTest, ReaderErrors) {
  struct Case {
    std::function<Error(std::span<const uint8_t>)> read;
    const char* input;
    std::string message;
  };
  // Each call reads into a fresh temporary, so no case sees fields left by another.
  const auto kv = [](std::span<const uint8_t> b) { return KeyValue().Unmarshal(b); };
  const auto any = [](std::span<const uint8_t> b) { return AnyValue().Unmarshal(b); };
  const auto lib = [](std::span<const uint8_t> b) { return InstrumentationLibrary().Unmarshal(b); };
  const auto list = [](std::span<const uint8_t> b) { return KeyValueList().Unmarshal(b); };
  const auto array = [](std::span<const uint8_t> b) { return ArrayValue().Unmarshal(b); };
  const auto skv = [](std::span<const uint8_t> b) { return StringKeyValue().Unmarshal(b); };
  // Inputs such as "08" hold a key and no payload: the wire type is checked before the payload is
  // read, so they report the wrong type and not an early end.
  const std::vector<Case> cases = {
      {kv, "00", "proto: KeyValue: illegal tag 0 (wire type 0)"},
      {kv, "0c", "proto: KeyValue: wiretype end group for non-group"},
      {kv, "08", "proto: wrong wireType = 0 for field Key"},
      {kv, "10", "proto: wrong wireType = 0 for field Value"},
      {any, "09", "proto: wrong wireType = 1 for field StringValue"},
      {any, "12", "proto: wrong wireType = 2 for field BoolValue"},
      {any, "1a", "proto: wrong wireType = 2 for field IntValue"},
      {any, "20", "proto: wrong wireType = 0 for field DoubleValue"},
      {any, "28", "proto: wrong wireType = 0 for field ArrayValue"},
      {any, "30", "proto: wrong wireType = 0 for field KvlistValue"},
      {any, "38", "proto: wrong wireType = 0 for field BytesValue"},
      {any, "04", "proto: AnyValue: wiretype end group for non-group"},
      {array, "08", "proto: wrong wireType = 0 for field Values"},
      {array, "00", "proto: ArrayValue: illegal tag 0 (wire type 0)"},
      {list, "0c", "proto: KeyValueList: wiretype end group for non-group"},
      {skv, "10", "proto: wrong wireType = 0 for field Value"},
      {skv, "0c", "proto: StringKeyValue: wiretype end group for non-group"},
      {lib, "10", "proto: wrong wireType = 0 for field Version"},
      {lib, "00", "proto: InstrumentationLibrary: illegal tag 0 (wire type 0)"},
      {lib, "1e", "proto: illegal wireType 6"},
      {lib, "0a 80 80 80 80 80 80 80 80 80 80 01", "proto: integer overflow"},
      {lib, "0a 80 80 80 80 80 80 80 80 80 80", "proto: integer overflow"},
      {lib, "0a 80 80 80 80 80 80 80 80 80 01", "proto: negative length found during unmarshaling"},
      {lib, "0a 02 61", "unexpected EOF"},
      {any, "21 00 00 00 00 00 00 00", "unexpected EOF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.read(Hex(c.input)).message(), c.message);
  }
  // Ten continuation bytes overflow the length. Nine followed by 01 still fit, but give 2^63,
  // which is negative as a signed length.
  EXPECT_EQ(lib(Hex("0a 80 80 80 80 80 80 80 80 80 80 01")), ErrIntOverflowCommon());
  EXPECT_EQ(lib(Hex("0a 80 80 80 80 80 80 80 80 80 01")), ErrInvalidLengthCommon());
  EXPECT_EQ(lib(Hex("0a 02 61")), errors::ErrUnexpectedEOF());
}

TEST(CommonCodecTest, AFailingElementStaysInItsList) {
  KeyValueList list;
  // The second element's four bytes set its key to "b" and then end after the key byte 12. The
  // element is already in the list by then, so it stays there half read.
  const Error err = list.Unmarshal(Hex("0a 03 0a 01 61  0a 04 0a 01 62 12"));
  EXPECT_EQ(err, errors::ErrUnexpectedEOF());
  ASSERT_EQ(list.Values.size(), 2u);
  EXPECT_EQ(list.Values[1].Key, "b");

  AnyValue any = Value(AnyValue_StringValue{"before"});
  // The inner list announces a five-byte element with nothing behind it. Unlike a list element, a
  // one-of record is attached only once it has been read in full.
  EXPECT_TRUE(any.Unmarshal(Hex("32 02 0a 05")));
  EXPECT_EQ(any, Value(AnyValue_StringValue{"before"})) << "a failed record member is not set";
}

TEST(CommonCodecTest, PackageHelpers) {
  EXPECT_EQ(sovCommon(127), 1u);
  EXPECT_EQ(sovCommon(128), 2u);
  std::vector<uint8_t> buf(3);
  // The varint is written to end just before offset 3, and its start offset is returned: 128 takes
  // two bytes, so 3 - 2 = 1 and byte 0 is untouched.
  EXPECT_EQ(encodeVarintCommon(buf, 3, 128), 1u);
  EXPECT_EQ(ToHex(buf), "00 80 01");
  // The result counts the first field with its key and length byte, 1 + 1 + 1 = 3; the 08 behind
  // it is not looked at.
  EXPECT_EQ(skipCommon(Hex("0a 01 61 08")).value, 3);
  EXPECT_EQ(skipCommon(Hex("08 80 80 80 80 80 80 80 80 80 80")).err, ErrIntOverflowCommon());
  // An end key with no open group gives the package's own error here, whereas a record's Unmarshal
  // reports it with the record's name.
  EXPECT_EQ(skipCommon(Hex("0c")).err, ErrUnexpectedEndOfGroupCommon());
}

}  // namespace
}  // namespace ambrel::proto::common::v1
