// A small schema, "ambrel.protort.test", with one field of every kind the
// runtime knows, for the runtime's own tests:
//
//   enum Color { COLOR_UNSPECIFIED = 0; COLOR_RED = 1; COLOR_DEEP = -2; }
//   message Leaf { string name = 1; sint32 offset = 2; }
//   message Sample {
//     message Inner { enum Mode { MODE_A = 0; MODE_B = 1; } Mode mode = 1; }
//     reserved 4, 10 to 12;
//     string text = 1; bytes blob = 2;
//     int64 i64 = 5; uint64 u64 = 6; fixed64 f64 = 7; sfixed64 sf64 = 8; double d = 9;
//     uint32 u32 = 13; fixed32 f32 = 14; float f = 15; int32 i32 = 16; sint64 s64 = 17;
//     Color color = 18;
//     Leaf leaf = 19 [non-nullable];
//     repeated Leaf leaves = 20;
//     repeated Leaf inline_leaves = 21 [non-nullable];
//     repeated fixed64 counts = 22 [packed];
//     repeated double bounds = 23 [packed];
//     bytes id = 27 [identifier TestID];
//     oneof choice { double dv = 25; string s = 30; Leaf leaf_member = 31; bytes b = 32; }
//     Inner inner = 33 [non-nullable];
//     bool flag = 3;
//   }
//   message Old { option deprecated = true; string x = 1; }
//   message Node { oneof kind { int64 leaf = 1; Node child = 2; } repeated Node children = 3; }
#ifndef AMBREL_PLATFORM_PROTORT_TESTING_TEST_SCHEMA_H_
#define AMBREL_PLATFORM_PROTORT_TESTING_TEST_SCHEMA_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/errors/error.h"
#include "platform/protort/record.h"
#include "platform/protort/registry.h"

namespace ambrel::protort::test {

enum Color : int32_t { Color_COLOR_UNSPECIFIED = 0, Color_COLOR_RED = 1, Color_COLOR_DEEP = -2 };
const EnumInfo& ProtoEnumInfo(Color);

enum Sample_Inner_Mode : int32_t { Sample_Inner_MODE_A = 0, Sample_Inner_MODE_B = 1 };
const EnumInfo& ProtoEnumInfo(Sample_Inner_Mode);

// A 4-byte identifier value.
struct TestID {
  static constexpr std::string_view kCustomType = "ambrel::protort::test::TestID";
  std::array<uint8_t, 4> id{};
  std::array<uint8_t, 4> Bytes() const { return id; }
  bool IsEmpty() const { return id == std::array<uint8_t, 4>{}; }
  // No bytes clear it, 4 bytes set it; any other length fails, leaving it as it was.
  Error Unmarshal(std::span<const uint8_t> data) {
    if (data.size() == 4) {
      std::copy(data.begin(), data.end(), id.begin());
    } else if (data.empty()) {
      id = {};
    } else {
      return errors::New("invalid length for TestID");
    }
    return Error();
  }
  friend bool operator==(const TestID&, const TestID&) = default;
};

struct Leaf {
  PROTORT_RECORD(Leaf);
  std::string Name;
  int32_t Offset = 0;
};

struct Sample_Inner {
  PROTORT_RECORD(Sample_Inner);
  Sample_Inner_Mode Mode = Sample_Inner_MODE_A;
};

struct Sample_Dv {
  double Dv = 0;
};
struct Sample_S {
  std::string S;
};
struct Sample_LeafMember {
  std::unique_ptr<Leaf> LeafMember;
};
struct Sample_B {
  Slice<uint8_t> B;
};
using isSample_Choice =
    std::variant<std::monostate, Sample_Dv, Sample_S, Sample_LeafMember, Sample_B>;

struct Sample {
  PROTORT_RECORD(Sample);
  std::string Text;
  Slice<uint8_t> Blob;
  int64_t I64 = 0;
  uint64_t U64 = 0;
  uint64_t F64 = 0;
  int64_t Sf64 = 0;
  double D = 0;
  uint32_t U32 = 0;
  uint32_t F32 = 0;
  float F = 0;
  int32_t I32 = 0;
  int64_t S64 = 0;
  test::Color Color = Color_COLOR_UNSPECIFIED;
  test::Leaf Leaf;
  std::vector<std::unique_ptr<test::Leaf>> Leaves;
  std::vector<test::Leaf> InlineLeaves;
  Slice<uint64_t> Counts;
  Slice<double> Bounds;
  TestID Id;
  isSample_Choice Choice;
  Sample_Inner Inner;
  bool Flag = false;
};

struct Old {
  PROTORT_RECORD(Old);
  std::string X;
};

struct Node;
struct Node_Leaf {
  int64_t Leaf = 0;
};
struct Node_Child {
  std::unique_ptr<Node> Child;
};
using isNode_Kind = std::variant<std::monostate, Node_Leaf, Node_Child>;

struct Node {
  PROTORT_RECORD(Node);
  isNode_Kind Kind;
  std::vector<std::unique_ptr<Node>> Children;
};

constexpr auto Leaf::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Scalar<kString>(&Leaf::Name, 1, "name", "name"),
      Scalar<kSint32>(&Leaf::Offset, 2, "offset", "offset"),
  };
}

constexpr auto Sample_Inner::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{Enum(&Sample_Inner::Mode, 1, "mode", "mode")};
}

constexpr auto Sample::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Scalar<kString>(&Sample::Text, 1, "text", "text"),
      Scalar<kBytes>(&Sample::Blob, 2, "blob", "blob"),
      Scalar<kInt64>(&Sample::I64, 5, "i64", "i64"),
      Scalar<kUint64>(&Sample::U64, 6, "u64", "u64"),
      Scalar<kFixed64>(&Sample::F64, 7, "f64", "f64"),
      Scalar<kSfixed64>(&Sample::Sf64, 8, "sf64", "sf64"),
      Scalar<kDouble>(&Sample::D, 9, "d", "d"),
      Scalar<kUint32>(&Sample::U32, 13, "u32", "u32"),
      Scalar<kFixed32>(&Sample::F32, 14, "f32", "f32"),
      Scalar<kFloat>(&Sample::F, 15, "f", "f"),
      Scalar<kInt32>(&Sample::I32, 16, "i32", "i32"),
      Scalar<kSint64>(&Sample::S64, 17, "s64", "s64"),
      Enum(&Sample::Color, 18, "color", "color"),
      Embedded(&Sample::Leaf, 19, "leaf", "leaf"),
      PointerList(&Sample::Leaves, 20, "leaves", "leaves"),
      ValueList(&Sample::InlineLeaves, 21, "inline_leaves", "inlineLeaves"),
      Packed<kFixed64>(&Sample::Counts, 22, "counts", "counts"),
      Packed<kDouble>(&Sample::Bounds, 23, "bounds", "bounds"),
      Identifier(&Sample::Id, 27, "id", "id"),
      Oneof(&Sample::Choice, "choice", 0, Member<kDouble>(&Sample_Dv::Dv, 25, "dv", "dv"),
            Member<kString>(&Sample_S::S, 30, "s", "s"),
            RecordMember(&Sample_LeafMember::LeafMember, 31, "leaf_member", "leafMember"),
            Member<kBytes>(&Sample_B::B, 32, "b", "b")),
      Embedded(&Sample::Inner, 33, "inner", "inner"),
      Scalar<kBool>(&Sample::Flag, 3, "flag", "flag"),
  };
}

constexpr auto Old::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{Scalar<kString>(&Old::X, 1, "x", "x")};
}

constexpr auto Node::ProtoFields() {
  using namespace protort::fields;
  return std::tuple{
      Oneof(&Node::Kind, "kind", 0, Member<kInt64>(&Node_Leaf::Leaf, 1, "leaf", "leaf"),
            RecordMember(&Node_Child::Child, 2, "child", "child")),
      PointerList(&Node::Children, 3, "children", "children"),
  };
}

const FileInfo& File();
void RegisterSchema(Registry& registry);

}  // namespace ambrel::protort::test

#endif  // AMBREL_PLATFORM_PROTORT_TESTING_TEST_SCHEMA_H_
