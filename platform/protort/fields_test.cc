/*
 * Checks the field tables of records both at compile time and through the tables built from them.
 * A typed walk goes over entries, where a one-of counts as one, while the flat FieldInfo list
 * gives a one-of's members their own places, so Sample has 22 entries but 25 infos. The expected
 * names, numbers and positions are literals that mirror Sample and Node, so adding, moving or
 * renumbering a field there means updating several tests together. The tests share no mutable
 * state and can run in any order.
 */
#include "platform/protort/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/protort/record.h"
#include "platform/protort/testing/test_schema.h"

namespace ambrel::protort {
namespace {

using test::Node;
using test::Sample;

// A table with a repeated number, checked at compile time.
struct Dup {
  PROTORT_RECORD(Dup);
  int32_t A = 0;
  int32_t B = 0;
};
// The return type is deduced, so this definition has to come before the static_assert that reads
// the table.
constexpr auto Dup::ProtoFields() {
  using namespace fields;
  // Only the number 1 clashes; the members and their names differ, so a rejection can't come from
  // a repeated name.
  return std::tuple{Scalar<kInt32>(&Dup::A, 1, "a", "a"), Scalar<kInt32>(&Dup::B, 1, "b", "b")};
}
// ValidFieldTable yields a constant bool instead of stopping the build itself, which is what lets
// a rejected table be asserted here.
static_assert(!ValidFieldTable<Dup>());
static_assert(ValidFieldTable<Sample>());

TEST(FieldsTest, TypeErasedViewFlattensOneofMembersInPlace) {
  const auto& infos = kFieldInfos<Sample>;
  // A fatal check, because the index range 19 to 22 used below has meaning only for a list of this
  // length.
  ASSERT_EQ(infos.size(), 25u);
  std::vector<std::string> names;
  for (const FieldInfo& f : infos) names.emplace_back(f.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "text",   "blob",   "i64", "u64", "f64",   "sf64",        "d",      "u32",
                "f32",    "f",      "i32", "s64", "color", "leaf",        "leaves", "inline_leaves",
                "counts", "bounds", "id",  "dv",  "s",     "leaf_member", "b",      "inner",
                "flag"}));
  for (size_t i = 0; i < infos.size(); ++i) {
    // oneof_index is a position in kOneofInfos, with -1 for a plain field. So "id" at 18 gives -1,
    // "dv" at 19 through "b" at 22 give 0, and "inner" at 23 gives -1 again.
    EXPECT_EQ(infos[i].oneof_index, (i >= 19 && i <= 22) ? 0 : -1) << infos[i].name;
  }
  ASSERT_EQ(kOneofInfos<Sample>.size(), 1u);
  EXPECT_EQ(kOneofInfos<Sample>[0].name, "choice");
}

TEST(FieldsTest, FieldPropertiesFollowTheHolding) {
  const RecordInfo& info = Sample::ProtoInfo();
  struct Case {
    std::string_view name;
    Holding holding;
    WireType wire;
    bool repeated;
    bool non_nullable;
  };
  // The wire type alone doesn't settle the other properties: leaves and inlineLeaves both travel
  // as kBytes and repeat, yet only the list held by value is non-nullable. Names such as
  // "inlineLeaves" use the second spelling that FindField accepts.
  const Case cases[] = {
      {"blob", Holding::kSingular, WireType::kBytes, false, false},
      {"sf64", Holding::kSingular, WireType::kFixed64, false, false},
      {"f32", Holding::kSingular, WireType::kFixed32, false, false},
      {"f", Holding::kSingular, WireType::kFixed32, false, false},
      {"s64", Holding::kSingular, WireType::kVarint, false, false},
      {"color", Holding::kSingular, WireType::kVarint, false, false},
      {"leaf", Holding::kEmbedded, WireType::kBytes, false, true},
      {"leaves", Holding::kPointerList, WireType::kBytes, true, false},
      {"inlineLeaves", Holding::kValueList, WireType::kBytes, true, true},
      {"counts", Holding::kScalarList, WireType::kBytes, true, false},
      {"id", Holding::kIdentifier, WireType::kBytes, false, true},
      {"dv", Holding::kOneofMember, WireType::kFixed64, false, false},
      {"leafMember", Holding::kOneofMember, WireType::kBytes, false, false},
  };
  for (const Case& c : cases) {
    const FieldInfo* f = info.FindField(c.name);
    // Stops the test on a missing name, so the lookups of counts, id, leaf and color after the
    // loop can be dereferenced directly.
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->holding, c.holding) << c.name;
    EXPECT_EQ(f->wire_type(), c.wire) << c.name;
    EXPECT_EQ(f->repeated(), c.repeated) << c.name;
    EXPECT_EQ(f->non_nullable, c.non_nullable) << c.name;
  }
  EXPECT_TRUE(info.FindField("counts")->packed);
  EXPECT_EQ(info.FindField("id")->custom_type, "ambrel::protort::test::TestID");
  // Compares addresses, so record() must lead to the very object that ProtoInfo() returns, not to
  // an equal copy.
  EXPECT_EQ(&info.FindField("leaf")->record(), &test::Leaf::ProtoInfo());
  EXPECT_EQ(info.FindField("color")->enumeration().full_name, "ambrel.protort.test.Color");
  EXPECT_EQ(info.FindField("inline_leaves"), info.FindField("inlineLeaves"));
  EXPECT_EQ(info.FindField("Text"), nullptr) << "names match exactly";
  EXPECT_EQ(info.FieldByNumber(31)->name, "leaf_member");
  EXPECT_EQ(info.FieldByNumber(4), nullptr) << "reserved";
}

// The field number of each entry of R, -1 for a one-of, in the order of a walk.
template <class R, WalkOrder kOrder = WalkOrder::kDeclaration>
std::vector<int32_t> EntryNumbers() {
  std::vector<int32_t> out;
  ForEachEntry<R, kOrder>([&](auto e) {
    // The callback is instantiated separately per entry type. The branch must be if constexpr so
    // that info.number is compiled only for entries that are not a one-of.
    if constexpr (kIsOneof<decltype(e.kDef)>) {
      out.push_back(-1);
    } else {
      out.push_back(e.kDef.info.number);
    }
  });
  return out;
}

TEST(FieldsTest, NumberOrderPlacesAOneofAtItsHighestMember) {
  const std::vector<int32_t> declared = EntryNumbers<Sample>();
  std::vector<int32_t> order;
  // kNumberOrder holds entry positions, not field numbers, hence the lookup in declared. For
  // example, flag is declared last, at entry 21, but has number 3, so position 21 comes third in
  // the order.
  for (size_t i : kNumberOrder<Sample>) order.push_back(declared[i]);
  // The members of the one-of are numbered 25, 30, 31 and 32. Its -1 stands after 27 and before
  // 33, which fits the highest member; sorting by the lowest would put it before 27.
  EXPECT_EQ(order, (std::vector<int32_t>{1,  2,  3,  5,  6,  7,  8,  9,  13, 14, 15,
                                         16, 17, 18, 19, 20, 21, 22, 23, 27, -1, 33}));
  std::vector<int32_t> descending = EntryNumbers<Node, WalkOrder::kDescendingNumber>();
  EXPECT_EQ(descending, (std::vector<int32_t>{3, -1}));
}

TEST(FieldsTest, DispatchFieldNumberFindsFieldsAndMembers) {
  std::string seen;
  auto visit = [&](auto field) {
    // A field found inside a one-of arrives with an extra kOneof constant. Testing for it at
    // compile time lets one visitor serve both shapes.
    if constexpr (requires { field.kOneof; }) {
      seen = std::string(field.kOneof.name) + "." + std::string(field.kDef.info.name);
    } else {
      seen = "field " + std::string(field.kDef.info.name);
    }
  };
  EXPECT_TRUE(DispatchFieldNumber<Sample>(3, visit));
  EXPECT_EQ(seen, "field flag");
  EXPECT_TRUE(DispatchFieldNumber<Sample>(31, visit));
  EXPECT_EQ(seen, "choice.leaf_member");
  EXPECT_FALSE(DispatchFieldNumber<Sample>(4, visit));
}

// The constants that the walk hands out: every entry and member once, in
// declaration order, each at the position of its FieldInfo in the flat view.
TEST(FieldsTest, WalkHandsOutEveryFieldAtItsInfoIndex) {
  const auto& infos = kFieldInfos<Sample>;
  size_t entry = 0;
  // entry counts walk steps and next counts flat infos. They agree up to the one-of at entry 19,
  // whose four members move next from 19 to 23, so inner is entry 20 but info 23.
  size_t next = 0;
  std::vector<int32_t> one_of_numbers;
  ForEachEntry<Sample>([&](auto e) {
    EXPECT_EQ(e.kIndex, entry++);
    if constexpr (kIsOneof<decltype(e.kDef)>) {
      ForEachMember(e, [&](auto m) {
        EXPECT_EQ(m.kInfoIndex, next++);
        EXPECT_EQ(infos[m.kInfoIndex].number, m.kDef.info.number);
        one_of_numbers.push_back(m.kDef.info.number);
      });
    } else {
      EXPECT_EQ(e.kInfoIndex, next++);
      EXPECT_EQ(infos[e.kInfoIndex].number, e.kDef.info.number);
    }
  });
  EXPECT_EQ(entry, kFieldCount<Sample>);
  EXPECT_EQ(next, infos.size());
  EXPECT_EQ(one_of_numbers, (std::vector<int32_t>{25, 30, 31, 32}));
}

TEST(FieldsTest, WalkEndsWhereTheCallbackSaysSo) {
  int calls = 0;
  // A callback that returns bool ends the walk with false. Entries 0, 1 and 2 return true and
  // entry 3 returns false, which makes four calls, the stopping one included.
  EXPECT_FALSE(ForEachEntry<Sample>([&](auto e) {
    ++calls;
    return e.kIndex != 3;
  }));
  EXPECT_EQ(calls, 4);
  calls = 0;
  EXPECT_TRUE(ForEachEntry<Node>([&](auto) {
    ++calls;
    return true;
  }));
  EXPECT_EQ(calls, 2);
}

TEST(FieldsTest, WalkCarriesAValueThroughTheEntries) {
  // With a start value, the callback's result becomes the first argument of the next call, and the
  // last result is returned. Adding one per entry therefore gives the entry count, with the one-of
  // counted once.
  EXPECT_EQ(ForEachEntry<Sample>(size_t{0}, [](size_t n, auto) { return n + 1; }),
            kFieldCount<Sample>);
  const std::string order =
      ForEachEntry<Node, WalkOrder::kDescendingNumber>(std::string(), [](std::string s, auto e) {
        // Both branches return std::string, so the carried value keeps its type whichever kind of
        // entry comes next.
        if constexpr (kIsOneof<decltype(e.kDef)>) {
          return s + "(" + std::string(e.kDef.name) + ")";
        } else {
          return s + std::string(e.kDef.info.name);
        }
      });
  EXPECT_EQ(order, "children(kind)");
}

TEST(FieldsTest, VisitSetMemberSeesOnlyTheHeldMember) {
  // The position is computed in a constant expression because EntryAt takes it as a template
  // argument. The lambda keeps the last one-of it meets, which is enough as Sample has just one.
  constexpr size_t kChoice = [] {
    size_t at = 0;
    ForEachEntry<Sample>([&](auto e) {
      if constexpr (kIsOneof<decltype(e.kDef)>) at = e.kIndex;
    });
    return at;
  }();
  constexpr EntryAt<Sample, kChoice> choice;
  Sample s;
  int calls = 0;
  auto visit = [&](auto m, auto& value) {
    ++calls;
    // The visitor must compile for the value type of each member, not just the one held, so the
    // string append sits behind if constexpr. The value passed is the inner string, not the
    // Sample_S wrapper around it.
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::string>) {
      EXPECT_EQ(m.kDef.info.name, "s");
      value += "!";
    } else {
      ADD_FAILURE() << "visited " << m.kDef.info.name;
    }
  };
  EXPECT_FALSE(VisitSetMember(choice, s.Choice, visit));
  EXPECT_EQ(calls, 0);
  s.Choice = test::Sample_S{"x"};
  EXPECT_TRUE(VisitSetMember(choice, s.Choice, visit));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(std::get<test::Sample_S>(s.Choice).S, "x!") << "the value is handed by reference";

  auto member_index = [](auto m, const auto&) { return static_cast<int>(m.kIndex); };
  // This overload returns the callback's result, or the given fallback when no member is set.
  // m.kIndex counts within the one-of, so s gives 1, after dv at 0.
  EXPECT_EQ(VisitSetMember(choice, s.Choice, -1, member_index), 1);
  s.Choice = std::monostate{};
  EXPECT_EQ(VisitSetMember(choice, s.Choice, -1, member_index), -1) << "none held";
}

TEST(FieldsTest, OneofWrappersListTheMembersInOrder) {
  std::vector<std::string> names;
  for (const FieldInfo* f : OneofWrappers<Sample>()) names.emplace_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"dv", "s", "leaf_member", "b"}));
  // Both calls are in one full expression, so lists returned as temporaries are alive together and
  // an equal address could not come from reused storage.
  EXPECT_NE(OneofWrappers<Node>().data(), OneofWrappers<Node>().data()) << "a new list each call";
}

TEST(FieldsTest, EnumTablesAndDecimalFallback) {
  const EnumInfo& color = ProtoEnumInfo(test::Color{});
  struct Case {
    int32_t value;
    std::string text;
  };
  // Values 2, -1 and INT32_MIN have no name in the table and come out as decimal text. INT32_MIN
  // is the edge case, since its magnitude doesn't fit in int32_t.
  for (const Case& c : {Case{0, "COLOR_UNSPECIFIED"}, Case{1, "COLOR_RED"}, Case{-2, "COLOR_DEEP"},
                        Case{2, "2"}, Case{-1, "-1"}, Case{INT32_MIN, "-2147483648"}}) {
    EXPECT_EQ(EnumString(color, c.value), c.text);
  }
  EXPECT_EQ(color.ValueOf("COLOR_DEEP"), -2);
  EXPECT_EQ(color.ValueOf("color_deep"), std::nullopt);
  EnumNameMap names(color.values);
  EnumValueMap values(color.values);
  EXPECT_EQ(names.Find(1), "COLOR_RED");
  // Unlike EnumString, the map has no decimal fallback: an unknown number gives nullopt.
  EXPECT_EQ(names.Find(3), std::nullopt);
  EXPECT_EQ(values.Find("COLOR_RED"), 1);
  EXPECT_EQ(values.size(), 3u);
}

TEST(FieldsTest, IndexPaths) {
  EXPECT_EQ(IndexPath(test::Leaf::ProtoInfo()), (std::vector<int>{0}));
  // A path runs from the outermost declaration inwards, counting from zero: {1, 0} is the first
  // message nested in the file's second message. Enums are counted apart from messages, so Color
  // and Leaf can both be {0}, and the last step of {1, 0, 0} is an enum index.
  EXPECT_EQ(IndexPath(test::Sample_Inner::ProtoInfo()), (std::vector<int>{1, 0}));
  EXPECT_EQ(IndexPath(Node::ProtoInfo()), (std::vector<int>{3}));
  EXPECT_EQ(IndexPath(ProtoEnumInfo(test::Color{})), (std::vector<int>{0}));
  EXPECT_EQ(IndexPath(ProtoEnumInfo(test::Sample_Inner_Mode{})), (std::vector<int>{1, 0, 0}));

  std::span<const uint8_t> bytes = Sample::ProtoInfo().file().compressed_descriptor();
  DescriptorRef a = test::Sample_Inner().Descriptor();
  DescriptorRef b = test::Old().Descriptor();
  EXPECT_EQ(a.path, (std::vector<int>{1, 0}));
  EXPECT_EQ(b.path, (std::vector<int>{2}));
  // Pointer equality shows that the descriptors of different messages refer to the same bytes;
  // only their paths tell them apart.
  EXPECT_EQ(a.bytes.data(), b.bytes.data()) << "one shared descriptor per file";
  EXPECT_EQ(a.bytes.data(), bytes.data());
  EXPECT_FALSE(a.bytes.empty());
}

}  // namespace
}  // namespace ambrel::protort
