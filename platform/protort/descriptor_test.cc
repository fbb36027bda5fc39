/*
 * Checks the descriptor emitter from outside: gzip output is unpacked again and damaged in several
 * ways, while encoded descriptors are loaded into an oracle pool and compared with the tables,
 * with literal expectations and with a hand-written schema. Each pool is local to one test, and
 * the descriptor pointers taken from it are used only there.
 */
#include "platform/protort/descriptor.h"

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/protort/options.h"
#include "platform/protort/testing/oracle.h"
#include "platform/protort/testing/test_schema.h"

namespace ambrel::protort {
namespace {

TEST(DescriptorTest, GzipRoundTripAndRefusals) {
  // 5000 bytes exceed Gunzip's first chunk of 4096, so the round trip also covers growing the
  // output.
  const std::string text(5000, 'x');
  const std::vector<uint8_t> data(text.begin(), text.end());
  const std::vector<uint8_t> packed = Gzip(data);
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(packed[0], 0x1f);
  EXPECT_EQ(packed[1], 0x8b);
  auto [back, err] = Gunzip(packed);
  EXPECT_FALSE(err);
  EXPECT_EQ(back, data);

  EXPECT_TRUE(Gunzip(std::span(packed).first(packed.size() - 1)).err) << "truncated";
  EXPECT_TRUE(Gunzip(data).err) << "not gzip";
  // One byte below the real size: the output stops at 4999 with the stream unfinished.
  EXPECT_TRUE(Gunzip(packed, 4999).err) << "over the size limit";
  std::vector<uint8_t> twice = packed;
  // The stream itself is whole; only the unread byte behind it causes the refusal.
  twice.push_back(0);
  EXPECT_TRUE(Gunzip(twice).err) << "trailing bytes";
}

TEST(DescriptorTest, MatchesTheTablesWhenBuiltByAnIndependentReader) {
  oracle::Pool pool;
  const auto* opts = pool.Add(options::File());
  ASSERT_NE(opts, nullptr);
  oracle::ExpectMatches(*opts, options::File());
  const auto* file = pool.Add(test::File());
  ASSERT_NE(file, nullptr);
  oracle::ExpectMatches(*file, test::File());

  // Spot checks that do not go through the tables.
  const auto* sample = file->FindMessageTypeByName("Sample");
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->FindFieldByName("leaf_member")->containing_oneof()->name(), "choice");
  EXPECT_EQ(sample->FindFieldByName("inline_leaves")->json_name(), "inlineLeaves");
  EXPECT_TRUE(sample->IsReservedNumber(11));
  EXPECT_FALSE(sample->IsReservedNumber(13));
  EXPECT_EQ(sample->FindFieldByName("color")->enum_type()->full_name(),
            "ambrel.protort.test.Color");
  // The enumeration sits two records deep, so this also covers Message calling itself.
  EXPECT_EQ(sample->nested_type(0)->enum_type(0)->full_name(),
            "ambrel.protort.test.Sample.Inner.Mode");
  EXPECT_TRUE(file->FindMessageTypeByName("Old")->options().deprecated());
}

// The option schema's descriptor against protoc's compilation of the option
// schema written by hand (testing/testdata/).
TEST(DescriptorTest, OptionSchemaMatchesItsHandWrittenSource) {
  oracle::Pool ours;
  const auto* file = ours.Add(options::File());
  ASSERT_NE(file, nullptr);
  // A pool of its own, so that both versions can define the same path and names.
  oracle::Pool reference;
  ASSERT_TRUE(reference.AddSet(AMBREL_OPTIONS_SCHEMA_SET));
  const auto* source = reference.Find(options::kPath);
  ASSERT_NE(source, nullptr);
  oracle::ExpectSameSchema(*file, *source);
  EXPECT_EQ(source->FindExtensionByName("non_nullable")->number(), options::kNonNullable);
}

TEST(DescriptorTest, BuiltOncePerFile) {
  // Addresses are compared, not contents: a repeated call must return the stored buffer, and the
  // two files must have separate ones.
  EXPECT_EQ(test::File().compressed_descriptor().data(),
            test::File().compressed_descriptor().data());
  EXPECT_NE(test::File().compressed_descriptor().data(),
            options::File().compressed_descriptor().data());
}

}  // namespace
}  // namespace ambrel::protort
