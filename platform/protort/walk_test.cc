/*
 * Checks equality, the zero test, deep copy and merge on two record types: Sample for the breadth
 * of field kinds, and Node, which nests itself, for depth and for a source that lies inside its
 * destination. Copies and merges go through the records' own CopyTo and XXX_Merge. Results are
 * judged largely by ==, so the copy and merge tests lean on the equality tests before them.
 */
#include "platform/protort/walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/protort/testing/test_schema.h"

namespace ambrel::protort {
namespace {

using test::Leaf;
using test::Node;
using test::Sample;

// An offset left at its default 0 counts as unset, so merging such a leaf leaves the destination's
// offset alone.
std::unique_ptr<Leaf> NewLeaf(std::string name, int32_t offset = 0) {
  auto l = std::make_unique<Leaf>();
  l->Name = std::move(name);
  l->Offset = offset;
  return l;
}

// A sample with every field set.
Sample Filled() {
  Sample s;
  s.Text = "t";
  s.Blob = Slice<uint8_t>{0, 1};
  s.Flag = true;
  s.I64 = -5;
  s.U64 = 6;
  s.F64 = 7;
  s.Sf64 = -8;
  s.D = 0.5;
  s.U32 = 13;
  s.F32 = 14;
  s.F = 1.5f;
  s.I32 = -16;
  s.S64 = -17;
  s.Color = test::Color_COLOR_RED;
  s.Leaf.Name = "embedded";
  s.Leaves.push_back(NewLeaf("first", 1));
  s.Leaves.push_back(nullptr);
  s.InlineLeaves.emplace_back();
  s.InlineLeaves.back().Offset = 3;
  s.Counts = Slice<uint64_t>{1, 2};
  s.Bounds = Slice<double>{0.25};
  s.Id.id = {1, 2, 3, 4};
  s.Choice = test::Sample_LeafMember{NewLeaf("member")};
  s.Inner.Mode = test::Sample_Inner_MODE_B;
  return s;
}

TEST(WalkTest, EveryFieldTakesPartInEquality) {
  const Sample base = Filled();
  // Each change alters one field of a full copy. If equality skipped that field, the changed
  // sample would still equal base.
  const std::vector<std::function<void(Sample&)>> changes = {
      [](Sample& s) { s.Text = "u"; },
      [](Sample& s) {
        // Same length as base's {0, 1}, so only the element comparison can tell them apart.
        s.Blob = Slice<uint8_t>{0, 2};
      },
      [](Sample& s) { s.Blob = Slice<uint8_t>(); },
      [](Sample& s) { s.Flag = false; },
      [](Sample& s) { s.I64 = 0; },
      [](Sample& s) { s.U64 = 0; },
      [](Sample& s) { s.F64 = 0; },
      [](Sample& s) { s.Sf64 = 0; },
      [](Sample& s) { s.D = -0.5; },
      [](Sample& s) { s.U32 = 0; },
      [](Sample& s) { s.F32 = 0; },
      [](Sample& s) { s.F = 0; },
      [](Sample& s) { s.I32 = 0; },
      [](Sample& s) { s.S64 = 0; },
      [](Sample& s) { s.Color = test::Color_COLOR_DEEP; },
      [](Sample& s) { s.Leaf.Offset = 1; },
      [](Sample& s) { s.Leaves[0]->Offset = 2; },
      [](Sample& s) { s.Leaves[1] = NewLeaf(""); },
      [](Sample& s) { s.Leaves.pop_back(); },
      [](Sample& s) { s.InlineLeaves.clear(); },
      [](Sample& s) {
        s.Counts = Slice<uint64_t>{1, 2, 3};
      },
      [](Sample& s) { s.Bounds = Slice<double>::Make(0); },
      [](Sample& s) { s.Id.id[3] = 5; },
      [](Sample& s) { s.Choice = test::Sample_LeafMember{}; },
      [](Sample& s) { s.Choice = test::Sample_S{}; },
      [](Sample& s) { s.Choice = std::monostate{}; },
      [](Sample& s) { s.Inner.Mode = test::Sample_Inner_MODE_A; },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    Sample changed;
    base.CopyTo(changed);
    ASSERT_EQ(changed, base);
    changes[i](changed);
    EXPECT_FALSE(changed == base) << "change " << i;
  }
}

TEST(WalkTest, FloatsCompareByBitPattern) {
  Sample a;
  Sample b;
  a.D = b.D = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(a, b) << "a stored NaN equals itself";
  a.D = 0.0;
  // The two zeros are equal as numbers, but -0.0 has its sign bit set, so its bits are neither
  // those of 0.0 nor all zero.
  b.D = -0.0;
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(IsZero(b));
  a.Choice = test::Sample_Dv{0.0};
  EXPECT_FALSE(IsZero(a)) << "a set member with a zero value is not zero";
}

TEST(WalkTest, CopyIsDeepExceptForSlices) {
  Sample src = Filled();
  Sample dst;
  dst.Leaves.push_back(NewLeaf("stale"));
  dst.Leaves.push_back(NewLeaf("stale"));
  dst.Leaves.push_back(NewLeaf("stale"));
  src.CopyTo(dst);
  EXPECT_EQ(dst, src);
  ASSERT_EQ(dst.Leaves.size(), 2u);
  EXPECT_EQ(dst.Leaves[1], nullptr) << "a null entry stays null";
  EXPECT_NE(dst.Leaves[0].get(), src.Leaves[0].get());
  dst.Leaves[0]->Name = "changed";
  std::get<test::Sample_LeafMember>(dst.Choice).LeafMember->Name = "changed";
  EXPECT_EQ(src.Leaves[0]->Name, "first");
  EXPECT_EQ(std::get<test::Sample_LeafMember>(src.Choice).LeafMember->Name, "member");
  EXPECT_TRUE(dst.Counts.SharesWith(src.Counts)) << "number lists are shared by copies";
  EXPECT_TRUE(dst.Blob.SharesWith(src.Blob));

  Sample null_member;
  null_member.Choice = test::Sample_LeafMember{};
  // dst still holds a named leaf here, so the copy must keep the member but leave its reference
  // null.
  null_member.CopyTo(dst);
  EXPECT_EQ(dst, null_member);
  EXPECT_EQ(std::get<test::Sample_LeafMember>(dst.Choice).LeafMember, nullptr);

  src.CopyTo(src);
  EXPECT_EQ(src.Leaves.size(), 2u) << "copying onto itself changes nothing";
  EXPECT_EQ(src.Leaves[0]->Name, "first");
}

TEST(WalkTest, MergeSetsAppendsAndRecurses) {
  Sample dst;
  dst.Text = "keep";
  dst.I64 = 1;
  dst.Leaves.push_back(NewLeaf("a"));
  dst.Counts = Slice<uint64_t>{1};
  dst.Leaf.Name = "kept";
  dst.Choice = test::Sample_LeafMember{NewLeaf("x", 5)};

  Sample src;
  src.I64 = 2;
  src.Leaves.push_back(NewLeaf("b"));
  src.Leaves.push_back(nullptr);
  src.Counts = Slice<uint64_t>{2, 3};
  src.Leaf.Offset = 9;
  // Both sides hold LeafMember, so the leaves merge field by field: y replaces x, while the
  // source's offset 0 is unset and the 5 survives.
  src.Choice = test::Sample_LeafMember{NewLeaf("y")};
  src.Id.id = {9, 9, 9, 9};

  dst.XXX_Merge(src);
  EXPECT_EQ(dst.Text, "keep") << "an unset source field leaves the destination's";
  EXPECT_EQ(dst.I64, 2);
  ASSERT_EQ(dst.Leaves.size(), 3u);
  EXPECT_EQ(dst.Leaves[1]->Name, "b");
  EXPECT_EQ(dst.Leaves[2], nullptr);
  EXPECT_EQ(dst.Counts, (Slice<uint64_t>{1, 2, 3}));
  EXPECT_EQ(dst.Leaf.Name, "kept");
  EXPECT_EQ(dst.Leaf.Offset, 9);
  const auto& member = std::get<test::Sample_LeafMember>(dst.Choice).LeafMember;
  EXPECT_EQ(member->Name, "y");
  EXPECT_EQ(member->Offset, 5) << "the same record member is merged";
  EXPECT_EQ(dst.Id, src.Id);

  src.Choice = test::Sample_S{"s"};
  dst.XXX_Merge(src);
  EXPECT_EQ(std::get<test::Sample_S>(dst.Choice).S, "s") << "another member replaces";
  // The second merge appends src's two leaves again, 3 + 2 = 5; the counts likewise become 1, 2,
  // 3, 2, 3.
  ASSERT_EQ(dst.Leaves.size(), 5u);

  dst.XXX_Merge(dst);
  EXPECT_EQ(dst.Leaves.size(), 10u) << "merging into itself merges a copy";
  EXPECT_EQ(dst.Counts.size(), 10u);
  EXPECT_EQ(dst.Leaves[5]->Name, "a");
}

TEST(WalkTest, ZeroTest) {
  EXPECT_TRUE(IsZero(Sample()));
  Sample s;
  // Without an argument emplace_back adds a null pointer; the zero test looks at the list's
  // length, not at its entries.
  s.Leaves.emplace_back();
  EXPECT_FALSE(IsZero(s)) << "a list with a null entry is not empty";
  s.Reset();
  EXPECT_TRUE(IsZero(s));
  EXPECT_EQ(s.Leaves.capacity(), 0u) << "Reset releases storage";
  s.Inner.Mode = test::Sample_Inner_MODE_B;
  EXPECT_FALSE(IsZero(s));
}

// Deeply nested records: the walks and the destructor stay within the stack
// (also under the sanitizers), and the text form is cut at its limit.
TEST(WalkTest, DeepNesting) {
  // Five times kMaxTextDepth, so the text must be cut while equality and copy still go down the
  // whole chain.
  constexpr int kDepth = 5000;
  auto build = [] {
    auto root = std::make_unique<Node>();
    Node* cur = root.get();
    for (int i = 0; i < kDepth; ++i) {
      auto child = std::make_unique<Node>();
      // The address is taken before the move, which leaves child null.
      Node* next = child.get();
      cur->Kind = test::Node_Child{std::move(child)};
      cur = next;
    }
    cur->Kind = test::Node_Leaf{42};
    return root;
  };
  auto a = build();
  // A second tree is needed, since comparing a record with itself returns at once without walking
  // it.
  auto b = build();
  EXPECT_EQ(*a, *b);
  Node c;
  a->CopyTo(c);
  EXPECT_EQ(c, *a);
  const std::string text = a->String();
  // The root opens no entry of its own, so 1000 nested children are opened and the next one is
  // cut.
  EXPECT_NE(text.find("child { ... }"), std::string::npos);
}

// A record copied or merged into a record that holds it (through a one-of
// member or a list) is read whole before the destination changes.
TEST(WalkTest, CopyAndMergeIntoTheRecordThatHoldsTheSource) {
  auto holder = [] {
    auto inner = std::make_unique<Node>();
    inner->Kind = test::Node_Leaf{7};
    inner->Children.push_back(std::make_unique<Node>());
    inner->Children.back()->Kind = test::Node_Leaf{8};
    auto root = std::make_unique<Node>();
    root->Kind = test::Node_Child{std::move(inner)};
    return root;
  };
  auto inner_of = [](Node& n) -> Node& { return *std::get<test::Node_Child>(n.Kind).Child; };
  // The expected value is moved out of a separate holder, so it shares nothing with the records
  // changed below.
  const auto want = [&] {
    auto root = holder();
    return std::move(inner_of(*root));
  }();

  auto copied = holder();
  // Replacing the root's Kind destroys inner, the very source, so a copy that read it in place
  // would touch freed memory.
  inner_of(*copied).CopyTo(*copied);
  EXPECT_EQ(*copied, want);

  auto merged = holder();
  // Kind changes from Child to Leaf 7, and inner's children are appended to the root's empty list,
  // so the merge yields the same record as the copy.
  merged->XXX_Merge(inner_of(*merged));
  EXPECT_EQ(*merged, want);

  // Through a list: the first child copied into its parent.
  auto parent = std::make_unique<Node>();
  parent->Children.push_back(holder());
  Node& child = *parent->Children[0];
  // Taken before the copy, which replaces parent's list and so destroys the node that child refers
  // to; child must not be used afterwards.
  const auto child_before = [&] {
    Node c;
    child.CopyTo(c);
    return c;
  }();
  child.CopyTo(*parent);
  EXPECT_EQ(*parent, child_before);
}

}  // namespace
}  // namespace ambrel::protort
