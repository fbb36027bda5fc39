// The binary encoding of the log records.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/internal/data/protogen/testing/trees.h"
#include "platform/protort/testing/codec_testing.h"

namespace ambrel::proto::logs::v1 {
namespace {

using protort::test::Encoded;
using protort::test::Hex;
using protort::test::ToHex;

// Tags are field number * 8 + wire type. A new LogRecord still writes three length-delimited
// fields with length 0, the body (5 * 8 + 2 = 2a), the trace id (4a) and the span id (52), while
// numbers left at zero write nothing.
TEST(LogsCodecTest, AsWritten) {
  EXPECT_EQ(Encoded(LogsData()), "");
  EXPECT_EQ(Encoded(ResourceLogs()), "0a 00");
  EXPECT_EQ(Encoded(InstrumentationLibraryLogs()), "0a 00");
  EXPECT_EQ(Encoded(LogRecord()), "2a 00 4a 00 52 00");

  LogRecord r;
  r.TimeUnixNano = 1;
  r.SeverityNumber = SeverityNumber_SEVERITY_NUMBER_INFO;
  EXPECT_EQ(Encoded(r), "09 01 00 00 00 00 00 00 00 10 09 2a 00 4a 00 52 00");
  r = LogRecord();
  r.Flags = 1;
  r.DroppedAttributesCount = 300;
  // 300 is the varint ac 02: the low seven bits, 2c, with the continuation bit, then 2. Flags is
  // fixed32 and takes four bytes, lowest first.
  EXPECT_EQ(Encoded(r), "2a 00 38 ac 02 45 01 00 00 00 4a 00 52 00");

  LogsData ld;
  ld.ResourceLogs.push_back(std::make_unique<ResourceLogs>());
  EXPECT_EQ(Encoded(ld), "0a 02 0a 00");
  ld.ResourceLogs[0]->InstrumentationLibraryLogs.push_back(
      std::make_unique<InstrumentationLibraryLogs>());
  EXPECT_EQ(Encoded(ld), "0a 06 0a 00 12 02 0a 00");
}

TEST(LogsCodecTest, Reading) {
  LogRecord r;
  ASSERT_FALSE(r.Unmarshal(Hex("09 01 00 00 00 00 00 00 00 10 09 2a 00 4a 00 52 00")));
  EXPECT_EQ(r.TimeUnixNano, 1u);
  EXPECT_EQ(r.SeverityNumber, SeverityNumber_SEVERITY_NUMBER_INFO);
  EXPECT_EQ(r.Body.Value.index(), 0u);
  EXPECT_TRUE(r.TraceId.IsEmpty());
  ASSERT_FALSE(r.Unmarshal(Hex("45 02 00 00 01")));
  EXPECT_EQ(r.Flags, 0x01000002u);
  EXPECT_EQ(r.Unmarshal(Hex("45 02 00")), errors::ErrUnexpectedEOF());
  EXPECT_EQ(r.Flags, 0u) << "cleared before its bytes are checked";
  EXPECT_EQ(LogRecord().Unmarshal(Hex("00")).message(),
            "proto: LogRecord: illegal tag 0 (wire type 0)");
  EXPECT_EQ(LogRecord().Unmarshal(Hex("40 01")).message(),
            "proto: wrong wireType = 0 for field Flags");
  // No byte follows this tag, yet the type error is reported, so the wire type is checked before a
  // value is read.
  EXPECT_EQ(InstrumentationLibraryLogs().Unmarshal(Hex("10")).message(),
            "proto: wrong wireType = 0 for field LogRecords");
  // Ten continuation bytes run past the ten bytes that a 64-bit varint may take.
  EXPECT_EQ(LogRecord().Unmarshal(Hex("2a 0b 80 80 80 80 80 80 80 80 80 80 01")),
            common::v1::ErrIntOverflowCommon())
      << "a fault in the body is the common package's";
  // This length fits in ten bytes but sets bit 63, so it is negative as a signed number.
  EXPECT_EQ(LogsData().Unmarshal(Hex("0a 80 80 80 80 80 80 80 80 80 01")), ErrInvalidLengthLogs());
  // 0c is field 1 with wire type 4, a group end with no group open.
  EXPECT_EQ(skipLogs(Hex("0c")).err, ErrUnexpectedEndOfGroupLogs());
  EXPECT_EQ(sovLogs(1), 1u);
}

TEST(LogsCodecTest, WholeTreesRoundTrip) {
  const LogsData ld = protogen::testing::SampleLogs();
  LogsData back;
  ASSERT_FALSE(back.Unmarshal(ld.Marshal().value));
  EXPECT_EQ(back, ld);
}

}  // namespace
}  // namespace ambrel::proto::logs::v1
