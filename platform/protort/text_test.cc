/*
 * Pins the exact one-line text of Sample records: the forms entries take, what is left out, and
 * how null references and null records read.
 */
#include "platform/protort/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "platform/protort/testing/test_schema.h"

namespace ambrel::protort {
namespace {

using test::Leaf;
using test::Sample;

TEST(TextTest, WritesSetFieldsInDeclarationOrder) {
  Sample s;
  EXPECT_EQ(s.String(), "");
  s.Text = "a\"b\n\x01\xc3\xa9";
  s.Blob = Slice<uint8_t>{0, 0xff, 'z'};
  s.I64 = -5;
  s.U64 = UINT64_MAX;
  s.D = 0.1;
  // A float is printed from its 32-bit value, which gives 1e+30; widened to double first, its
  // shortest form would need more digits.
  s.F = 1e30f;
  // An enumeration value without a name is written as its number, here 7.
  s.Color = static_cast<test::Color>(7);
  s.Leaf.Offset = -3;
  s.Leaves.push_back(std::make_unique<Leaf>());
  s.Leaves.push_back(nullptr);
  s.InlineLeaves.emplace_back();
  s.Counts = Slice<uint64_t>{1, 2};
  s.Id.id = {0, 0, 0, 1};
  s.Choice = test::Sample_Dv{0};
  s.Inner.Mode = test::Sample_Inner_MODE_B;
  s.Flag = true;
  EXPECT_EQ(
      s.String(),
      R"(text: "a\"b\n\x01é" blob: "\x00\xffz" i64: -5 u64: 18446744073709551615 d: 0.1 )"
      R"(f: 1e+30 color: 7 leaf { offset: -3 } leaves { } leaves: <nil> inline_leaves { } )"
      R"(counts: 1 counts: 2 id: "\x00\x00\x00\x01" dv: 0 inner { mode: MODE_B } flag: true)");
}

TEST(TextTest, OneofMembersAndNullRecords) {
  Sample s;
  s.Choice = test::Sample_S{};
  EXPECT_EQ(s.String(), R"(s: "")") << "a set member is written with its zero value";
  s.Choice = test::Sample_LeafMember{};
  EXPECT_EQ(s.String(), "leaf_member: <nil>");
  s.Choice = test::Sample_B{};
  EXPECT_EQ(s.String(), R"(b: "")");
  s.Color = test::Color_COLOR_DEEP;
  s.Choice = std::monostate{};
  s.D = std::numeric_limits<double>::infinity();
  // Color was set before D, yet d comes first: entries follow the declarations, not the
  // assignments. The emptied one-of adds no entry.
  EXPECT_EQ(s.String(), "d: +Inf color: COLOR_DEEP");
  EXPECT_EQ(TextString(static_cast<const Sample*>(nullptr)), "<nil>");
  EXPECT_EQ(TextString(&s), s.String());
}

}  // namespace
}  // namespace ambrel::protort
