// The binary encoding of the trace records.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/internal/data/protogen/testing/trees.h"
#include "model/internal/data/protogen/trace/v1/trace.pb.h"
#include "platform/protort/testing/codec_testing.h"

namespace ambrel::proto::trace::v1 {
namespace {

using protort::test::Encoded;
using protort::test::Hex;
using protort::test::ToHex;

// Embedded records and identifiers are written even when empty, while zero scalars, zero
// enumerations and empty lists are left out. A tag is number * 8 + wire type, so an empty Span
// gives fields 1, 2, 4 and 15 (15 * 8 + 2 = 0x7a), each with length 0.
TEST(TraceCodecTest, AsWritten) {
  EXPECT_EQ(Encoded(TracesData()), "");
  EXPECT_EQ(Encoded(Span_Event()), "");
  EXPECT_EQ(Encoded(Status()), "");
  EXPECT_EQ(Encoded(ResourceSpans()), "0a 00");
  EXPECT_EQ(Encoded(InstrumentationLibrarySpans()), "0a 00");
  EXPECT_EQ(Encoded(Span()), "0a 00 12 00 22 00 7a 00");
  EXPECT_EQ(Encoded(Span_Link()), "0a 00 12 00");

  Span s;
  // A negative enumeration value is sign-extended to 64 bits, which makes a ten-byte varint after
  // tag 0x30.
  s.Kind = static_cast<Span_SpanKind>(-1);
  EXPECT_EQ(Encoded(s), "0a 00 12 00 22 00 30 ff ff ff ff ff ff ff ff ff 01 7a 00");
  s = Span();
  s.Status.Code = Status_STATUS_CODE_ERROR;
  s.Events.push_back(std::make_unique<Span_Event>());
  s.Events.push_back(std::make_unique<Span_Event>());
  s.TraceId = data::TraceID({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  EXPECT_EQ(
      Encoded(s),
      "0a 10 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 12 00 22 00 5a 00 5a 00 7a 02 18 "
      "02");
  Span_Event e;
  // Bytes that are not UTF-8 are written unchanged.
  e.Name = "\xff";
  EXPECT_EQ(Encoded(e), "12 01 ff");
}

TEST(TraceCodecTest, Reading) {
  // The tag is 2^34 + 2; shifted right by 3 it gives 2^31, which wraps to a negative 32-bit
  // number.
  EXPECT_EQ(Span().Unmarshal(Hex("82 80 80 80 40")).message(),
            "proto: Span: illegal tag -2147483648 (wire type 2)");
  EXPECT_EQ(Span().Unmarshal(Hex("0c")).message(), "proto: Span: wiretype end group for non-group");
  EXPECT_EQ(Span_Event().Unmarshal(Hex("08")).message(),
            "proto: wrong wireType = 0 for field TimeUnixNano");
  // Field number 0 with wire type 4: the end-group check comes before the number check.
  EXPECT_EQ(Span_Link().Unmarshal(Hex("04")).message(),
            "proto: Link: wiretype end group for non-group");
  EXPECT_EQ(Span_Event().Unmarshal(Hex("00")).message(),
            "proto: Event: illegal tag 0 (wire type 0)");
  EXPECT_EQ(Span().Unmarshal(Hex("22 05 01")).message(), "unexpected EOF");
  EXPECT_EQ(Span().Unmarshal(Hex("0a 0f 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f")).message(),
            "invalid length for TraceID");
  // The length varint has all 64 bits set and reads as -1.
  EXPECT_EQ(Span().Unmarshal(Hex("0a ff ff ff ff ff ff ff ff ff 01")), ErrInvalidLengthTrace());
  EXPECT_EQ(Span().Unmarshal(Hex("80 80 80 80 80 80 80 80 80 80 01")), ErrIntOverflowTrace());
  EXPECT_EQ(Span().Unmarshal(Hex("39 01 02")), errors::ErrUnexpectedEOF());
  // Unknown field 20 opens a group that 0c closes; the next tag, 16 * 8 + 6, then fails.
  EXPECT_EQ(Span().Unmarshal(Hex("a3 01 08 01 0c 86 01")).message(), "proto: illegal wireType 6");
  EXPECT_EQ(Span().Unmarshal(Hex("a3 01 08 01")), errors::ErrUnexpectedEOF());

  Span s;
  s.Name = "kept";
  // Unmarshal merges into the record, so Name stays. Unknown field 16 is skipped, and 2^32 + 5 is
  // cut to 5 in the 32-bit count.
  ASSERT_FALSE(s.Unmarshal(Hex("30 ff ff ff ff ff ff ff ff ff 01  80 01 05  50 85 80 80 80 10")));
  EXPECT_EQ(s.Name, "kept");
  EXPECT_EQ(s.Kind, -1);
  EXPECT_EQ(s.DroppedAttributesCount, 5u);
  // A repeated Name replaces the earlier one, but a repeated Status merges, so code and message
  // both remain.
  ASSERT_FALSE(s.Unmarshal(Hex("2a 01 61 2a 01 62  7a 02 18 02  7a 03 12 01 6d  0a 00")));
  EXPECT_EQ(s.Name, "b");
  EXPECT_EQ(s.Status.Code, Status_STATUS_CODE_ERROR);
  EXPECT_EQ(s.Status.Message, "m");
  EXPECT_EQ(Status().Unmarshal(Hex("08 01")), Error()) << "the reserved field is skipped";
  ASSERT_FALSE(s.Unmarshal(Hex("8a 80 80 80 80 01 00")));  // field 2^32 + 1 is the trace id
  EXPECT_TRUE(s.TraceId.IsEmpty());
  EXPECT_EQ(skipTrace(Hex("0b 0c")).value, 2);
  EXPECT_EQ(sovTrace(1), 1u);
  EXPECT_EQ(ErrUnexpectedEndOfGroupTrace(), skipTrace(Hex("0c")).err);
}

TEST(TraceCodecTest, WholeTreesRoundTrip) {
  const TracesData td = protogen::testing::SampleTraces();
  TracesData back;
  ASSERT_FALSE(back.Unmarshal(td.Marshal().value));
  EXPECT_EQ(back, td);
  back.ResourceSpans.push_back(nullptr);
  // The null adds a tag and a zero length; an empty ResourceSpans would add four bytes, as it
  // still writes its resource.
  EXPECT_EQ(back.Size(), td.Size() + 2) << "a null entry is sized and written as an empty record";
}

}  // namespace
}  // namespace ambrel::proto::trace::v1
