// The binary encoding of the resource record.
#include <gtest/gtest.h>

#include <string>

#include "model/internal/data/protogen/resource/v1/resource.pb.h"
#include "platform/protort/testing/codec_testing.h"

namespace ambrel::proto::resource::v1 {
namespace {

using protort::test::Hex;
using protort::test::ToHex;

common::v1::KeyValue Attr(std::string key) {
  common::v1::KeyValue kv;
  kv.Key = std::move(key);
  return kv;
}

TEST(ResourceCodecTest, AsWritten) {
  Resource r;
  r.DroppedAttributesCount = 300;
  // Tag 10 is field 2 as a varint (2 << 3 | 0). The low seven bits of 300 are 2c, sent as ac with
  // the continuation bit, and the remaining 2 follows.
  EXPECT_EQ(ToHex(r.Marshal().value), "10 ac 02");
  r.Attributes.push_back(Attr("a"));
  r.Attributes.push_back(Attr("b"));
  // Each attribute has a five-byte body: three for the key and two (12 00) for a value written
  // even when unset. With tags and lengths that is 7 + 7, plus 3 for the count, 17 in all.
  EXPECT_EQ(ToHex(r.Marshal().value), "0a 05 0a 01 61 12 00 0a 05 0a 01 62 12 00 10 ac 02");
  EXPECT_EQ(r.Size(), 17u);
}

TEST(ResourceCodecTest, ReadingAppendsAttributes) {
  Resource r;
  r.Attributes.push_back(Attr("old"));
  ASSERT_FALSE(r.Unmarshal(Hex("0a 03 0a 01 61 0a 03 0a 01 62 10 05")));
  ASSERT_EQ(r.Attributes.size(), 3u);
  EXPECT_EQ(r.Attributes[2].Key, "b");
  EXPECT_EQ(r.DroppedAttributesCount, 5u);
  // The fifth byte adds 10 (hex) shifted by 28, which is 2^32; narrowing to 32 bits leaves 7.
  ASSERT_FALSE(r.Unmarshal(Hex("10 87 80 80 80 10")));  // 2^32 + 7
  EXPECT_EQ(r.DroppedAttributesCount, 7u);
  // The stored 7 is cleared before the new bits are merged, as 7 | 5 would have stayed 7.
  EXPECT_EQ(r.Unmarshal(Hex("10 85 80")), errors::ErrUnexpectedEOF());
  EXPECT_EQ(r.DroppedAttributesCount, 5u) << "the bits read before the input ended";
}

TEST(ResourceCodecTest, ErrorsNameTheirPackage) {
  EXPECT_EQ(Resource().Unmarshal(Hex("08")).message(),
            "proto: wrong wireType = 0 for field Attributes");
  EXPECT_EQ(Resource().Unmarshal(Hex("12")).message(),
            "proto: wrong wireType = 2 for field DroppedAttributesCount");
  // Field 1 with wire type 4: the end-group check comes before the field's own wire type check.
  EXPECT_EQ(Resource().Unmarshal(Hex("0c")).message(),
            "proto: Resource: wiretype end group for non-group");
  // Ten bytes that all carry the continuation bit are more than a 64-bit varint can use.
  const auto overflow = Hex("10 80 80 80 80 80 80 80 80 80 80");
  EXPECT_EQ(Resource().Unmarshal(overflow), ErrIntOverflowResource());
  // The same fault inside an attribute is the common package's.
  const auto inner = Hex("0a 0b 80 80 80 80 80 80 80 80 80 80 01");
  EXPECT_EQ(Resource().Unmarshal(inner), common::v1::ErrIntOverflowCommon());
  EXPECT_NE(ErrIntOverflowResource(), common::v1::ErrIntOverflowCommon());
  EXPECT_EQ(skipResource(Hex("0c")).err, ErrUnexpectedEndOfGroupResource());
  EXPECT_EQ(sovResource(300), 2u);
}

}  // namespace
}  // namespace ambrel::proto::resource::v1
