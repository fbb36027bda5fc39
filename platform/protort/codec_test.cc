// The generic writer and reader over the test schema, which has a field of
// every kind the runtime knows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/protort/codec_reader.h"
#include "platform/protort/codec_writer.h"
#include "platform/protort/testing/codec_testing.h"
#include "platform/protort/testing/test_schema.h"
#include "platform/protort/wire.h"

namespace ambrel::protort {
namespace {

using test::Hex;
using test::Leaf;
using test::Node;
using test::Sample;
using test::ToHex;

// Also checks Size() against the bytes really written, so each test that encodes through here
// covers the size computation too.
std::vector<uint8_t> Encode(const Sample& s) {
  auto [bytes, err] = s.Marshal();
  EXPECT_FALSE(err);
  EXPECT_EQ(bytes.size(), s.Size());
  return bytes;
}

// The fields that a Sample always writes: leaf (19), id (27) and inner (33).
// `field` is written at its place among them by number.
std::string WithAlways(int number, const std::string& field) {
  // A number of 19, 27 or 33 matches none of the branches and its field would be left out, so
  // callers must pass other numbers.
  std::string out;
  const auto add = [&](const std::string& b) {
    // Skipping empty pieces avoids doubled spaces, which would break the comparison with ToHex
    // output.
    if (b.empty()) return;
    if (!out.empty()) out += ' ';
    out += b;
  };
  add(number < 19 ? field : "");
  // Key 19 * 8 + 2 = 154 takes two varint bytes, 9a 01; the 00 is the length of an empty record.
  add("9a 01 00");
  add(number > 19 && number < 27 ? field : "");
  add("da 01 00");
  add(number > 27 && number < 33 ? field : "");
  add("8a 02 00");
  add(number > 33 ? field : "");
  return out;
}

TEST(WireTest, VarintLengthsAndZigzag) {
  // Each varint byte carries 7 bits, so sizes step up at 2^7 = 128 and 2^14 = 16384. Nine bytes
  // hold 63 bits, which is why 1 << 63 needs a tenth.
  EXPECT_EQ(wire::SizeVarint(0), 1u);
  EXPECT_EQ(wire::SizeVarint(127), 1u);
  EXPECT_EQ(wire::SizeVarint(128), 2u);
  EXPECT_EQ(wire::SizeVarint(16383), 2u);
  EXPECT_EQ(wire::SizeVarint(16384), 3u);
  EXPECT_EQ(wire::SizeVarint(uint64_t{1} << 63), 10u);
  EXPECT_EQ(wire::SizeVarint(~uint64_t{0}), 10u);
  // Zigzag interleaves the signs, 0, -1, 1, -2 becoming 0, 1, 2, 3, so numbers near zero stay
  // short whatever their sign.
  EXPECT_EQ(wire::Zigzag32(0), 0u);
  EXPECT_EQ(wire::Zigzag32(-1), 1u);
  EXPECT_EQ(wire::Zigzag32(1), 2u);
  EXPECT_EQ(wire::Zigzag32(-2), 3u);
  EXPECT_EQ(wire::Zigzag32(2147483647), 4294967294u);
  EXPECT_EQ(wire::Zigzag32(-2147483647 - 1), 4294967295u);
  // The lowest int32 is spelled as a subtraction because the literal 2147483648 does not fit an
  // int; its wider type would clash with the other elements of this list.
  for (int32_t n : {0, -1, 1, -2, 2147483647, -2147483647 - 1}) {
    EXPECT_EQ(wire::Unzigzag32(wire::Zigzag32(n)), n);
    EXPECT_EQ(wire::Unzigzag64(wire::Zigzag64(n)), n);
    // SizeZigzag takes the value widened with its sign to 64 bits, and must agree with the 32-bit
    // coding for each number in the list.
    EXPECT_EQ(wire::SizeZigzag(static_cast<uint64_t>(int64_t{n})),
              wire::SizeVarint(wire::Zigzag32(n)));
  }

  // The 0xee filler makes a write outside the intended bytes visible.
  std::vector<uint8_t> buf(4, 0xee);
  // The offset given is the end of the varint, and the result is its start: 300 takes two bytes,
  // ac 02, so it fills offsets 1 and 2.
  EXPECT_EQ(wire::EncodeVarint(buf, 3, 300), 1u);
  EXPECT_EQ(ToHex(buf), "ee ac 02 ee");
}

// One field set at a time: its bytes among those that are always written,
// and what reading them back gives. The one-of stands at its highest
// member's number (32), whichever member is set.
TEST(CodecTest, EachKindOfFieldAsWrittenAndReadBack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(Sample&)> set;
    int number;
    std::string bytes;
  };
  // Negative int64, int32 and enum values are widened to 64 bits and take ten bytes, while sint64
  // -1 zigzags to 1 and takes one. Empty text as a plain field writes nothing, but a one-of member
  // is written even when zero or empty, since its presence tells which member is set. The member
  // double has key c9 01 = 25 * 8 + 1, field 25, yet its place is given as 32.
  const std::vector<Case> cases = {
      {"text", [](Sample& s) { s.Text = "a"; }, 1, "0a 01 61"},
      {"empty text", [](Sample& s) { s.Text = ""; }, 1, ""},
      {"bytes",
       [](Sample& s) {
         s.Blob = Slice<uint8_t>{1, 2};
       },
       2, "12 02 01 02"},
      {"flag", [](Sample& s) { s.Flag = true; }, 3, "18 01"},
      {"int64 -1", [](Sample& s) { s.I64 = -1; }, 5, "28 ff ff ff ff ff ff ff ff ff 01"},
      {"uint64", [](Sample& s) { s.U64 = 300; }, 6, "30 ac 02"},
      {"fixed64", [](Sample& s) { s.F64 = 1; }, 7, "39 01 00 00 00 00 00 00 00"},
      {"sfixed64", [](Sample& s) { s.Sf64 = -1; }, 8, "41 ff ff ff ff ff ff ff ff"},
      {"double", [](Sample& s) { s.D = 0.5; }, 9, "49 00 00 00 00 00 00 e0 3f"},
      {"double NaN", [&](Sample& s) { s.D = nan; }, 9, "49 00 00 00 00 00 00 f8 7f"},
      {"uint32", [](Sample& s) { s.U32 = 4294967295u; }, 13, "68 ff ff ff ff 0f"},
      {"fixed32", [](Sample& s) { s.F32 = 1; }, 14, "75 01 00 00 00"},
      {"float", [](Sample& s) { s.F = 1.0f; }, 15, "7d 00 00 80 3f"},
      {"int32 -1", [](Sample& s) { s.I32 = -1; }, 16, "80 01 ff ff ff ff ff ff ff ff ff 01"},
      {"sint64 -1", [](Sample& s) { s.S64 = -1; }, 17, "88 01 01"},
      {"enum -2", [](Sample& s) { s.Color = test::Color_COLOR_DEEP; }, 18,
       "90 01 fe ff ff ff ff ff ff ff ff 01"},
      {"pointer list", [](Sample& s) { s.Leaves.push_back(std::make_unique<Leaf>()); }, 20,
       "a2 01 00"},
      {"value list",
       [](Sample& s) {
         s.InlineLeaves.emplace_back();
         // The offset reads as 10 01, the zigzag form of -1, which makes the first element two
         // bytes long. The second element is empty but still gets a key and a zero length, so the
         // element count survives.
         s.InlineLeaves.back().Offset = -1;
         s.InlineLeaves.emplace_back();
       },
       21, "aa 01 02 10 01 aa 01 00"},
      {"packed fixed64",
       [](Sample& s) {
         // Both numbers share one key and one length: 0x10 = 16 bytes, two elements of eight.
         s.Counts = Slice<uint64_t>{1, 2};
       },
       22, "b2 01 10 01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00"},
      {"packed double with zeros", [](Sample& s) { s.Bounds = Slice<double>{0.0}; }, 23,
       "ba 01 08 00 00 00 00 00 00 00 00"},
      {"member double 0", [](Sample& s) { s.Choice = test::Sample_Dv{0.0}; }, 32,
       "c9 01 00 00 00 00 00 00 00 00"},
      {"member empty text", [](Sample& s) { s.Choice = test::Sample_S{}; }, 32, "f2 01 00"},
      {"member record",
       [](Sample& s) { s.Choice = test::Sample_LeafMember{std::make_unique<Leaf>()}; }, 32,
       "fa 01 00"},
      {"member empty bytes", [](Sample& s) { s.Choice = test::Sample_B{Slice<uint8_t>::Make(0)}; },
       32, "82 02 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample s;
    c.set(s);
    const std::vector<uint8_t> bytes = Encode(s);
    // Comparing the whole encoding, not just the field's own bytes, also pins the order of fields
    // by number.
    EXPECT_EQ(ToHex(bytes), WithAlways(c.number, c.bytes));
    Sample back;
    // An ASSERT, because comparing a record that was read only in part would add noise to the real
    // failure.
    ASSERT_FALSE(back.Unmarshal(bytes));
    // For the NaN case this needs record equality to accept a NaN field as equal to itself, which
    // == on doubles does not.
    EXPECT_EQ(back, s) << back.String();
  }
}

TEST(CodecTest, ValuesThatAreNotWrittenAndWhatTheyReadBackAs) {
  Sample s;
  s.D = -0.0;
  s.Blob = Slice<uint8_t>::Make(0);  // empty but not null
  // Unlike a null list, this one has storage; as a plain field both come out as no bytes at all.
  s.Leaves.push_back(nullptr);
  s.Choice = test::Sample_LeafMember{};  // refers to no record
  // The null list entry accounts for the only optional bytes: key a2 01 = 20 * 8 + 2, then length
  // 0.
  EXPECT_EQ(ToHex(Encode(s)), WithAlways(20, "a2 01 00"));

  Sample back;
  ASSERT_FALSE(back.Unmarshal(Encode(s)));
  // Compared by bits because -0.0 == 0.0 holds, so a plain comparison would not notice a sign that
  // survived.
  EXPECT_EQ(std::bit_cast<uint64_t>(back.D), 0u);
  EXPECT_TRUE(back.Blob.IsNull());
  ASSERT_EQ(back.Leaves.size(), 1u);
  EXPECT_NE(back.Leaves[0], nullptr) << "a null entry reads back as an empty record";
  // Index 0 is the state with no member set. A record member that refers to no record writes
  // nothing, so the choice itself is lost.
  EXPECT_EQ(back.Choice.index(), 0u);
}

TEST(CodecTest, ASetBytesMemberHoldingNoListKeepsItsKind) {
  Sample s;
  s.Choice = test::Sample_B{};  // null byte list
  // In contrast to the plain Blob field, a null list in a one-of is written with length 0 to
  // record which member is set.
  EXPECT_EQ(ToHex(Encode(s)), WithAlways(32, "82 02 00"));
  Sample back;
  ASSERT_FALSE(back.Unmarshal(Encode(s)));
  ASSERT_EQ(back.Choice.index(), 4u);
  // The reader builds the member from a span of no bytes, and that yields an empty list rather
  // than a null one.
  EXPECT_FALSE(std::get<test::Sample_B>(back.Choice).B.IsNull());
  EXPECT_TRUE(std::get<test::Sample_B>(back.Choice).B.empty());
}

TEST(CodecTest, BufferOperations) {
  Sample s;
  s.Text = "a";
  const std::vector<uint8_t> enc = Encode(s);

  // Three spare bytes show at which end of the buffer each operation places the record.
  std::vector<uint8_t> buf(enc.size() + 3, 0xee);
  auto [n, err] = s.MarshalToSizedBuffer(buf);
  EXPECT_FALSE(err);
  EXPECT_EQ(n, enc.size());
  EXPECT_EQ(ToHex(buf), "ee ee ee " + ToHex(enc)) << "written at the end, the front untouched";

  // Refilled so that bytes left by the previous call cannot satisfy the next check.
  std::fill(buf.begin(), buf.end(), 0xee);
  auto [m, err2] = s.MarshalTo(buf);
  EXPECT_FALSE(err2);
  EXPECT_EQ(m, enc.size());
  EXPECT_EQ(ToHex(buf), ToHex(enc) + " ee ee ee") << "written at the start";

  std::vector<uint8_t> b;
  // Reserving changes the capacity but not the size, so the call below appends to an empty list
  // and gives exactly the plain encoding.
  b.reserve(s.XXX_Size());
  EXPECT_EQ(s.XXX_Size(), s.Size());
  auto [out, err3] = s.XXX_Marshal(std::move(b), false);
  EXPECT_FALSE(err3);
  EXPECT_EQ(out, enc);
  auto [more, err4] = s.XXX_Marshal({0x01, 0x02}, true);
  EXPECT_FALSE(err4);
  EXPECT_EQ(ToHex(more), "01 02 " + ToHex(enc)) << "appended to what the list holds";

  Sample back;
  ASSERT_FALSE(back.XXX_Unmarshal(enc));
  EXPECT_EQ(back, s);
}

// The DeathTest suffix makes googletest run this suite ahead of the ordinary ones, before they can
// start threads that make forking risky.
TEST(CodecDeathTest, ABufferShorterThanTheSizeIsRefused) {
  Sample s;
  // An empty Sample still writes three fields of three bytes each, so Size() is 9 and the
  // subtraction cannot wrap.
  std::vector<uint8_t> buf(s.Size() - 1);
  EXPECT_DEATH((void)s.MarshalTo(buf), "shorter");
  EXPECT_DEATH((void)s.MarshalToSizedBuffer(buf), "shorter");
}

// Reading merges into the record: lists append, embedded records merge,
// scalars and one-of members take the last occurrence.
TEST(CodecTest, ReadingMergesIntoWhatTheRecordHolds) {
  Sample s;
  s.Text = "keep";
  s.InlineLeaves.emplace_back();
  s.Leaf.Offset = 5;
  s.Counts = Slice<uint64_t>{7};
  // leaf {name "n"} twice as inline leaves, leaf {name: "x"}, u64 1 then 2,
  // member text, then member double, counts as a packed run and an element.
  const auto input =
      Hex("aa 01 03 0a 01 6e  aa 01 00  9a 01 03 0a 01 78  30 01 30 02  f2 01 01 73"
          "  c9 01 00 00 00 00 00 00 f0 3f  b2 01 08 08 00 00 00 00 00 00 00"
          "  b1 01 09 00 00 00 00 00 00 00");
  ASSERT_FALSE(s.Unmarshal(input));
  EXPECT_EQ(s.Text, "keep");
  // One element was there before and the input adds two, the second of them empty.
  ASSERT_EQ(s.InlineLeaves.size(), 3u);
  EXPECT_EQ(s.InlineLeaves[1].Name, "n");
  EXPECT_EQ(s.Leaf.Name, "x");
  EXPECT_EQ(s.Leaf.Offset, 5) << "embedded records merge";
  EXPECT_EQ(s.U64, 2u);
  // The text member came first in the input and was replaced by the double that followed, so the
  // last occurrence wins.
  ASSERT_EQ(s.Choice.index(), 1u);
  EXPECT_EQ(std::get<test::Sample_Dv>(s.Choice).Dv, 1.0);
  // 7 was held before, the packed run under b2 01 adds 8, and the single element under b1 01, wire
  // type 1, adds 9.
  EXPECT_EQ(std::vector<uint64_t>(s.Counts.begin(), s.Counts.end()),
            (std::vector<uint64_t>{7, 8, 9}));
}

TEST(CodecTest, ARecordMemberThatFailsKeepsTheMemberSetBefore) {
  Sample s;
  s.Choice = test::Sample_S{"before"};
  const auto input = Hex("fa 01 02 08 00");  // leaf_member { key of wire type 0 for name }
  const Error err = s.Unmarshal(input);
  // The inner key 08 is field 1 with wire type 0, where text needs 2. The outer read passes the
  // inner error on unchanged.
  EXPECT_EQ(err.message(), "proto: wrong wireType = 0 for field Name");
  // The new record is decoded into a local value and moved into the one-of only on success, so the
  // old text stays.
  ASSERT_EQ(s.Choice.index(), 2u);
  EXPECT_EQ(std::get<test::Sample_S>(s.Choice).S, "before");
}

// What a field holds after its value fails to read: integers were cleared and
// hold what was read; flags, zigzag numbers and floats keep their value.
TEST(CodecTest, WhatAFailedFieldLeaves) {
  // The starting values are nonzero so that a cleared field can be told from one left alone.
  Sample s;
  s.U32 = 1;
  s.I64 = 1;
  s.Color = test::Color_COLOR_RED;
  s.F64 = 1;
  s.F32 = 1;
  s.Flag = true;
  s.S64 = 1;
  s.D = 1;
  s.F = 1;
  struct Case {
    const char* input;
    std::function<bool(const Sample&)> check;
  };
  // Varint integers hold the bits read before the end: ff ff gives 14 set bits, 0x3fff, and 85
  // gives 5. Fixed-width integers are loaded whole or not at all, so they stay at the cleared 0.
  // For the flag, 80 alone carries only zero bits, yet the old true remains.
  const std::vector<Case> cases = {
      {"68 ff ff", [](const Sample& r) { return r.U32 == 0x3fff; }},
      {"28 85", [](const Sample& r) { return r.I64 == 5; }},
      {"90 01 82", [](const Sample& r) { return r.Color == 2; }},
      {"39 01 02", [](const Sample& r) { return r.F64 == 0; }},
      {"75 01", [](const Sample& r) { return r.F32 == 0; }},
      {"18 80", [](const Sample& r) { return r.Flag; }},
      {"88 01 80", [](const Sample& r) { return r.S64 == 1; }},
      {"49 00", [](const Sample& r) { return r.D == 1; }},
      {"7d 00", [](const Sample& r) { return r.F == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Sample r;
    // Each case starts from its own copy, since a failed read is not undone and would affect the
    // next case.
    s.CopyTo(r);
    EXPECT_EQ(r.Unmarshal(Hex(c.input)), errors::ErrUnexpectedEOF());
    EXPECT_TRUE(c.check(r)) << r.String();
  }
}

TEST(CodecTest, ReaderErrors) {
  struct Case {
    const char* input;
    std::string message;
  };
  // A bad wire type is reported differently for known and unknown fields: 0e is field 1 and names
  // Text, while 26 is field 4 and fails inside Skip. The key 82 80 80 80 40 holds number 2^31,
  // which becomes -2147483648 as an int32. Length 2^63 - 1 is not negative, but adding the ten
  // bytes already read would overflow. Ten bytes of 80 give overflow rather than end of input
  // because the shift is tested first.
  const std::vector<Case> cases = {
      {"00", "proto: Sample: illegal tag 0 (wire type 0)"},
      {"82 80 80 80 40", "proto: Sample: illegal tag -2147483648 (wire type 2)"},
      {"0c", "proto: Sample: wiretype end group for non-group"},
      {"08 00", "proto: wrong wireType = 0 for field Text"},
      {"9b 01", "proto: wrong wireType = 3 for field Leaf"},
      {"c8 01 00", "proto: wrong wireType = 0 for field Dv"},
      {"b0 01 00", "proto: wrong wireType = 0 for field Counts"},
      {"0e", "proto: wrong wireType = 6 for field Text"},
      {"26", "proto: illegal wireType 6"},
      {"27", "proto: illegal wireType 7"},
      {"0a 02 61", "unexpected EOF"},
      {"0a", "unexpected EOF"},
      {"ff", "unexpected EOF"},
      {"ff ff ff ff ff ff ff ff ff 01", "proto: Sample: illegal tag -1 (wire type 7)"},
      {"0a 80 80 80 80 80 80 80 80 80 01", "proto: negative length found during unmarshaling"},
      {"0a ff ff ff ff ff ff ff ff 7f", "proto: negative length found during unmarshaling"},
      {"80 80 80 80 80 80 80 80 80 80 01", "proto: integer overflow"},
      {"80 80 80 80 80 80 80 80 80 80", "proto: integer overflow"},
      {"23 0a 01 61", "unexpected EOF"},
      {"21 01 02", "unexpected EOF"},
      {"22 05 01", "unexpected EOF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Sample s;
    const Error err = s.Unmarshal(Hex(c.input));
    EXPECT_EQ(err.message(), c.message);
  }
  Sample s;
  EXPECT_EQ(s.Unmarshal(Hex("0a 02 61")), errors::ErrUnexpectedEOF()) << "the shared value";
}

TEST(CodecTest, UnknownFieldsAreSkippedAndDropped) {
  Sample s;
  // field 4 (reserved) varint, field 1000 fixed32, an unknown group with a
  // nested group closed by end keys of any number, then text "a".
  const auto input = Hex("20 96 01  c5 3e 01 02 03 04  5b 08 01 1b 0c 14  0a 01 61");
  // Reading the text after the unknown fields proves that each skip ended on the right byte. The
  // groups open as fields 11 and 3 and are closed by keys of fields 1 and 2.
  ASSERT_FALSE(s.Unmarshal(input));
  EXPECT_EQ(s.Text, "a");
  // Nothing of the unknown fields is kept, so encoding again gives just the text and the fields
  // written regardless.
  EXPECT_EQ(ToHex(Encode(s)), WithAlways(1, "0a 01 61"));

  // The key's number cut to 32 bits: 2^32 + 1 is field 1.
  Sample t;
  // The key is 2^35 + 10: shifted right by 3 it is 2^32 + 1, and the low three bits give wire type
  // 2.
  ASSERT_FALSE(t.Unmarshal(Hex("8a 80 80 80 80 01 01 62")));
  EXPECT_EQ(t.Text, "b");

  // Empty input is a valid record with no fields, not an end-of-input error.
  EXPECT_FALSE(Sample().Unmarshal({}));
}

TEST(CodecTest, SkipMeasuresOneField) {
  const CodecErrors& errs = codec::DefaultCodecErrors();
  // The bytes from Hex need to last only for this call, since Skip returns a number or an error
  // and keeps no view of them.
  const auto skip = [&](const char* hex) { return codec::Skip(Hex(hex), errs); };
  // One key byte and a two-byte varint make 3; the trailing ff belongs to the next field and is
  // not looked at.
  EXPECT_EQ(skip("08 96 01 ff").value, 3);
  EXPECT_EQ(skip("09 01").value, 9) << "the value's end is the caller's to check";
  // Key and length take two bytes and the length claims five more, giving 7 although none of them
  // is present.
  EXPECT_EQ(skip("0a 05").value, 7);
  EXPECT_EQ(skip("0d").value, 5);
  EXPECT_EQ(skip("0b 0b 0c 0c 08").value, 4);
  // The fixed64 inside the group moves the position to 2 + 8 = 10, past the three bytes given, so
  // the loop stops with the group unclosed.
  EXPECT_EQ(skip("0b 09 01").err, errors::ErrUnexpectedEOF()) << "a group left open";
  EXPECT_EQ(skip("0c").err, errs.unexpected_end_of_group);
  EXPECT_EQ(skip("0a ff ff ff ff ff ff ff ff ff 01").err, errs.invalid_length);
  EXPECT_EQ(skip("08 ff ff ff ff ff ff ff ff ff ff").err, errs.int_overflow);
  EXPECT_EQ(skip("0f").err.message(), "proto: illegal wireType 7");
}

TEST(CodecTest, PackedRunsAndSingleElements) {
  Sample s;
  const auto input =
      Hex("b2 01 10 01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00"
          "  b1 01 03 00 00 00 00 00 00 00  b2 01 00");
  ASSERT_FALSE(s.Unmarshal(input));
  // The run gives 1 and 2, the single element 3, and the final run of length 0 adds nothing.
  EXPECT_EQ(std::vector<uint64_t>(s.Counts.begin(), s.Counts.end()),
            (std::vector<uint64_t>{1, 2, 3}));

  // A run into an empty list takes new storage at once; other holders of the
  // old storage are not affected.
  Sample t;
  t.Bounds = Slice<double>::Make(0);
  // A second holder of the same storage, there to show that reading does not write through to it.
  const Slice<double> other = t.Bounds;
  ASSERT_FALSE(t.Unmarshal(Hex("ba 01 08 00 00 00 00 00 00 e0 3f")));
  EXPECT_EQ(t.Bounds.size(), 1u);
  EXPECT_TRUE(other.empty());
  EXPECT_FALSE(t.Bounds.SharesWith(other));

  // Faults leave the list as it was, and no storage is reserved from the length.
  Sample u;
  // The length claims 16 bytes where one remains, so the read fails before any element is made and
  // the list stays null.
  EXPECT_EQ(u.Unmarshal(Hex("b2 01 10 01")), errors::ErrUnexpectedEOF());
  EXPECT_TRUE(u.Counts.IsNull());
  EXPECT_EQ(u.Unmarshal(Hex("b2 01 80 80 80 80 80 80 80 80 80 01")).message(),
            "proto: negative length found during unmarshaling");
  EXPECT_TRUE(u.Counts.IsNull());
  // A run whose last element does not end within it is refused.
  EXPECT_EQ(u.Unmarshal(Hex("b2 01 09 01 00 00 00 00 00 00 00 05 0a 01 61")),
            errors::ErrUnexpectedEOF());
  // Nine bytes hold one whole element and one byte of a second. The first is kept, and the missing
  // bytes are not borrowed from the field after the run.
  EXPECT_EQ(std::vector<uint64_t>(u.Counts.begin(), u.Counts.end()), (std::vector<uint64_t>{1}));
}

// A chain of n Node records, each the child member of the one above.
std::vector<uint8_t> Chain(int n) {
  // Built from the inside out, because each level needs the length of the one within it. Chain(1)
  // is empty and Chain(2) is 12 00.
  std::vector<uint8_t> inner;  // the innermost node is empty
  for (int i = 1; i < n; ++i) {
    // Key 2 * 8 + 2 = 0x12, the length-delimited child field.
    std::vector<uint8_t> outer = {0x12};
    uint8_t len[10];
    // PutVarint writes backwards from the end it is given and returns the first byte, so the
    // length lies in start up to len + 10. Ten bytes suffice for any 64-bit varint.
    uint8_t* start = wire::PutVarint(len + 10, inner.size());
    outer.insert(outer.end(), start, len + 10);
    outer.insert(outer.end(), inner.begin(), inner.end());
    inner = std::move(outer);
  }
  return inner;
}

TEST(CodecTest, NestingDepthIsBounded) {
  Node ok;
  // The outermost node is at depth 0, so 101 nodes put the innermost at depth 100, the last one
  // allowed. One more node reaches 101 and fails.
  ASSERT_FALSE(ok.Unmarshal(Chain(codec::kMaxDecodeDepth + 1)));
  Node deep;
  const Error err = deep.Unmarshal(Chain(codec::kMaxDecodeDepth + 2));
  EXPECT_EQ(err, codec::ErrNestingTooDeep());
  EXPECT_EQ(err.message(), "proto: records nested more than 100 levels deep");
  Node deeper;
  // A far longer chain fails with the same error, as the depth check stops the recursion at the
  // limit however deep the input goes.
  EXPECT_EQ(deeper.Unmarshal(Chain(2000)), codec::ErrNestingTooDeep());
}

}  // namespace
}  // namespace ambrel::protort
