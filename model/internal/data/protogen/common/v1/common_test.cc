/*
 * Checks how the shared records behave in memory, apart from their binary encoding: getters on
 * null and set records, reset, reflection data, text, equality, copying and merging. A recurring
 * theme is the difference between no member, a member holding a zero value, a member with a null
 * reference and a member with an empty record. The tests share no state; each builds its own
 * records, down to a chain thousands of records deep.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/internal/data/protogen/common/v1/common.pb.h"

namespace ambrel::proto::common::v1 {
namespace {

using protort::OrZero;
using protort::Slice;

AnyValue Str(std::string s) {
  AnyValue v;
  v.Value = AnyValue_StringValue{std::move(s)};
  return v;
}

TEST(CommonRecordsTest, GettersOfANullRecordGiveZeroValues) {
  const AnyValue* any = nullptr;
  // Index 0 is std::monostate, the state with no member.
  EXPECT_EQ(OrZero(any).GetValue().index(), 0u);
  EXPECT_EQ(OrZero(any).GetStringValue(), "");
  EXPECT_FALSE(OrZero(any).GetBoolValue());
  EXPECT_EQ(OrZero(any).GetIntValue(), 0);
  EXPECT_EQ(OrZero(any).GetDoubleValue(), 0.0);
  EXPECT_EQ(OrZero(any).GetArrayValue(), nullptr);
  EXPECT_EQ(OrZero(any).GetKvlistValue(), nullptr);
  EXPECT_TRUE(OrZero(any).GetBytesValue().IsNull());

  // The cast gives the null pointer a record type, which a bare nullptr lacks.
  EXPECT_TRUE(OrZero(static_cast<const ArrayValue*>(nullptr)).GetValues().empty());
  EXPECT_TRUE(OrZero(static_cast<const KeyValueList*>(nullptr)).GetValues().empty());

  const KeyValue* kv = nullptr;
  EXPECT_EQ(OrZero(kv).GetKey(), "");
  EXPECT_EQ(OrZero(kv).GetValue().GetValue().index(), 0u) << "an AnyValue with no member";

  const StringKeyValue* skv = nullptr;
  EXPECT_EQ(OrZero(skv).GetKey(), "");
  EXPECT_EQ(OrZero(skv).GetValue(), "");

  const InstrumentationLibrary* lib = nullptr;
  EXPECT_EQ(OrZero(lib).GetName(), "");
  EXPECT_EQ(OrZero(lib).GetVersion(), "");
}

TEST(CommonRecordsTest, OneofGettersReadOnlyTheirOwnMember) {
  AnyValue s = Str("text");
  EXPECT_EQ(s.GetStringValue(), "text");
  EXPECT_EQ(s.GetIntValue(), 0) << "no conversion from another member";
  EXPECT_TRUE(s.GetBytesValue().IsNull());

  AnyValue zero_int;
  zero_int.Value = AnyValue_IntValue{0};
  EXPECT_EQ(zero_int.GetStringValue(), "");
  EXPECT_TRUE(std::holds_alternative<AnyValue_IntValue>(zero_int.GetValue()))
      << "the integer 0 is a member, not no member";
  EXPECT_FALSE(zero_int == AnyValue()) << "and differs from an empty value";

  AnyValue null_array;
  null_array.Value = AnyValue_ArrayValue{};
  // The getter's null cannot tell a set member with a null reference from an unset one; only the
  // variant itself can, as the next check shows.
  EXPECT_EQ(null_array.GetArrayValue(), nullptr);
  EXPECT_TRUE(std::holds_alternative<AnyValue_ArrayValue>(null_array.GetValue()));

  AnyValue array;
  array.Value = AnyValue_ArrayValue{std::make_unique<ArrayValue>()};
  EXPECT_NE(array.GetArrayValue(), nullptr);
  EXPECT_EQ(array.GetKvlistValue(), nullptr);

  AnyValue bytes;
  bytes.Value = AnyValue_BytesValue{Slice<uint8_t>{1, 2}};
  EXPECT_TRUE(
      bytes.GetBytesValue().SharesWith(std::get<AnyValue_BytesValue>(bytes.Value).BytesValue))
      << "the getter hands out the storage itself";
  EXPECT_FALSE(AnyValue().GetBoolValue());
}

TEST(CommonRecordsTest, ResetReleasesEverything) {
  KeyValue kv;
  kv.Key = "k";
  kv.Value = Str("v");
  kv.Reset();
  EXPECT_EQ(kv.Key, "");
  EXPECT_EQ(kv.Value.GetValue().index(), 0u);

  KeyValueList list;
  list.Values.resize(3);
  list.Reset();
  // Zero capacity shows that the storage itself was released; clearing the vector would empty it
  // but could keep its buffer.
  EXPECT_EQ(list.Values.capacity(), 0u);
}

TEST(CommonRecordsTest, OneofWrappersListTheSevenMembersInOrder) {
  const AnyValue v;
  const std::vector<const protort::FieldInfo*> members = v.XXX_OneofWrappers();
  ASSERT_EQ(members.size(), 7u);
  const char* names[] = {"stringValue", "boolValue",   "intValue",  "doubleValue",
                         "arrayValue",  "kvlistValue", "bytesValue"};
  for (size_t i = 0; i < members.size(); ++i) {
    // The variant's empty state has no entry in the list, so entry 0 describes field 1.
    EXPECT_EQ(members[i]->number, static_cast<int32_t>(i + 1));
    EXPECT_EQ(members[i]->json_name, names[i]);
    EXPECT_EQ(members[i]->oneof_index, 0);
  }
  EXPECT_EQ(members[4]->type, protort::Type::kMessage);
  // Addresses are compared because the entry must refer to the one description that KeyValueList
  // itself hands out.
  EXPECT_EQ(&members[5]->record(), &KeyValueList::ProtoInfo());
  // The first list is still alive here, so a second one cannot reuse its buffer.
  EXPECT_NE(v.XXX_OneofWrappers().data(), members.data()) << "a new list on every call";
}

TEST(CommonRecordsTest, DescriptorPaths) {
  struct Case {
    protort::DescriptorRef ref;
    std::vector<int> path;
  };
  const Case cases[] = {
      {AnyValue().Descriptor(), {0}},       {ArrayValue().Descriptor(), {1}},
      {KeyValueList().Descriptor(), {2}},   {KeyValue().Descriptor(), {3}},
      {StringKeyValue().Descriptor(), {4}}, {InstrumentationLibrary().Descriptor(), {5}},
  };
  for (const Case& c : cases) {
    // A path is the record's position among the schema file's records, so reordering them there
    // would change these numbers.
    EXPECT_EQ(c.ref.path, c.path);
    EXPECT_EQ(c.ref.bytes.data(), cases[0].ref.bytes.data()) << "the same bytes, not a copy";
    EXPECT_EQ(c.ref.bytes.size(), File().compressed_descriptor().size());
  }
}

TEST(CommonRecordsTest, TextEqualityAndCopyCopeWithNullReferences) {
  KeyValue kv;
  kv.Key = "k";
  kv.Value = Str("v");
  EXPECT_EQ(kv.String(), R"(key: "k" value { string_value: "v" })");

  KeyValue nested;
  nested.Key = "list";
  nested.Value.Value = AnyValue_KvlistValue{std::make_unique<KeyValueList>()};
  // Bound to the list inside the heap record, so the edits below change nested itself.
  auto& entries = std::get<AnyValue_KvlistValue>(nested.Value.Value).KvlistValue->Values;
  entries.emplace_back();
  entries.back().Key = "inner";
  entries.back().Value.Value = AnyValue_ArrayValue{};  // a member without a record
  EXPECT_EQ(nested.String(), R"(key: "list" value { kvlist_value { values { key: "inner" )"
                             R"(value { array_value: <nil> } } } })");

  KeyValue copy;
  nested.CopyTo(copy);
  EXPECT_EQ(copy, nested);
  const auto& copied = std::get<AnyValue_KvlistValue>(copy.Value.Value).KvlistValue->Values;
  EXPECT_EQ(copied.back().Value.GetArrayValue(), nullptr);

  KeyValue with_empty_array;
  nested.CopyTo(with_empty_array);
  // Only the copy's innermost reference is changed. Had the copy shared its lists with nested, the
  // change would show in both and the two would still compare equal.
  std::get<AnyValue_KvlistValue>(with_empty_array.Value.Value).KvlistValue->Values.back().Value =
      [] {
        AnyValue v;
        v.Value = AnyValue_ArrayValue{std::make_unique<ArrayValue>()};
        return v;
      }();
  EXPECT_FALSE(with_empty_array == nested) << "a null reference differs from an empty record";

  nested.XXX_DiscardUnknown();
  EXPECT_EQ(copy, nested) << "nothing to discard";
}

// The deepest value a JSON document within the reader's nesting limit (10000
// levels, at most three records for every four) can give: every walk copes.
TEST(CommonRecordsTest, DeepestReadableNesting) {
  AnyValue root;
  AnyValue* cur = &root;
  // Each turn adds three records, a KeyValueList, its KeyValue and the AnyValue inside, so 7500
  // records take 2500 turns. That is three quarters of the 10000 levels.
  for (int records = 0; records < 7500; records += 3) {
    auto list = std::make_unique<KeyValueList>();
    list->Values.emplace_back();
    // Taken before the list is moved into its parent. Moving the unique_ptr hands over ownership
    // but leaves the record where it is, so the pointer stays valid.
    AnyValue* next = &list->Values.back().Value;
    cur->Value = AnyValue_KvlistValue{std::move(list)};
    cur = next;
  }
  cur->Value = AnyValue_IntValue{1};
  AnyValue copy;
  root.CopyTo(copy);
  EXPECT_EQ(copy, root);
  AnyValue merged;
  merged.XXX_Merge(root);
  EXPECT_EQ(merged, root);
  // The text form shortens nesting this deep to a mark, while copy, merge and equality must reach
  // the innermost integer.
  EXPECT_NE(root.String().find("{ ... }"), std::string::npos);
}

TEST(CommonRecordsTest, CodecErrorsArePackageValues) {
  EXPECT_EQ(ErrInvalidLengthCommon().message(), "proto: negative length found during unmarshaling");
  EXPECT_EQ(ErrIntOverflowCommon().message(), "proto: integer overflow");
  EXPECT_EQ(ErrUnexpectedEndOfGroupCommon().message(), "proto: unexpected end of group");
  // Separate calls give equal errors, so a caller can compare against the value and need not match
  // its text.
  EXPECT_EQ(ErrIntOverflowCommon(), ErrIntOverflowCommon());
}

}  // namespace
}  // namespace ambrel::proto::common::v1
