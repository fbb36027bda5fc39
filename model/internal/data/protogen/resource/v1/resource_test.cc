/*
 * Checks what the Resource record offers besides its encoding: getters on an absent record, text
 * form, reset, descriptor, and the package's own error values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/internal/data/protogen/resource/v1/resource.pb.h"

namespace ambrel::proto::resource::v1 {
namespace {

TEST(ResourceRecordTest, GettersResetAndDescriptor) {
  const Resource* none = nullptr;
  EXPECT_TRUE(protort::OrZero(none).GetAttributes().empty());
  EXPECT_EQ(protort::OrZero(none).GetDroppedAttributesCount(), 0u);

  Resource r;
  r.Attributes.resize(2);
  r.Attributes[0].Key = "a";
  r.DroppedAttributesCount = 3;
  EXPECT_EQ(r.String(), R"(attributes { key: "a" } attributes { } dropped_attributes_count: 3)");
  r.Reset();
  // Zero capacity shows that Reset releases the vector's storage; clear() alone would keep it.
  EXPECT_EQ(r.Attributes.capacity(), 0u);
  EXPECT_EQ(r.DroppedAttributesCount, 0u);

  // The path holds the record's index in its file, here the first. The data pointers compared next
  // show that the record shares its file's descriptor bytes.
  EXPECT_EQ(r.Descriptor().path, std::vector<int>{0});
  EXPECT_EQ(r.Descriptor().bytes.data(), File().compressed_descriptor().data());
  EXPECT_NE(r.Descriptor().bytes.data(), common::v1::File().compressed_descriptor().data());
}

TEST(ResourceRecordTest, CodecErrorsAreDistinctFromOtherPackages) {
  // Equal texts but unequal errors: callers must compare the values, since the message does not
  // tell which package failed.
  EXPECT_EQ(ErrInvalidLengthResource().message(), common::v1::ErrInvalidLengthCommon().message());
  EXPECT_NE(ErrInvalidLengthResource(), common::v1::ErrInvalidLengthCommon());
  EXPECT_EQ(ErrIntOverflowResource().message(), "proto: integer overflow");
  EXPECT_EQ(ErrUnexpectedEndOfGroupResource().message(), "proto: unexpected end of group");
}

}  // namespace
}  // namespace ambrel::proto::resource::v1
