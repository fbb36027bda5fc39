/*
 * Pins the exact text and JSON of identifiers, flags and span kinds, along with the rules for
 * validity and sampling. Expected strings are written out in full, so a change of letter case,
 * padding or byte order shows up as a failure.
 */
#include "trace/ids.h"

#include <gtest/gtest.h>

namespace ambrel::trace {
namespace {

TEST(TraceID, TextAndValidity) {
  TraceID zero;
  EXPECT_FALSE(zero.IsValid());
  EXPECT_EQ(zero.String(), "00000000000000000000000000000000");
  EXPECT_EQ(zero.MarshalJSON(), "\"00000000000000000000000000000000\"");

  TraceID last;
  // Only the last byte is set, so validity must look at the whole array, and the text must keep
  // all 30 leading zeros.
  last.bytes[15] = 1;
  EXPECT_TRUE(last.IsValid());
  EXPECT_EQ(last.String(), "00000000000000000000000000000001");

  const TraceID id{{0x4b, 0xf9, 0x2f, 0x35, 0x77, 0xb3, 0x4d, 0xa6, 0xa3, 0xce, 0x92, 0x9d, 0x0e,
                    0x0e, 0x47, 0x36}};
  EXPECT_EQ(id.String(), "4bf92f3577b34da6a3ce929d0e0e4736");
  EXPECT_NE(id, last);
}

TEST(SpanID, TextAndValidity) {
  SpanID zero;
  EXPECT_FALSE(zero.IsValid());
  EXPECT_EQ(zero.String(), "0000000000000000");
  // A leading zero byte neither makes the identifier invalid nor drops out of the text.
  const SpanID id{{0x00, 0xf0, 0x67, 0xaa, 0x0b, 0xa9, 0x02, 0xb7}};
  EXPECT_TRUE(id.IsValid());
  EXPECT_EQ(id.MarshalJSON(), "\"00f067aa0ba902b7\"");
}

TEST(TraceFlags, SampledBitAndText) {
  EXPECT_EQ(TraceFlags(0x03).WithSampled(false), TraceFlags(0x02));
  EXPECT_EQ(TraceFlags(0x02).WithSampled(true), TraceFlags(0x03));
  EXPECT_EQ(TraceFlags(0xff).WithSampled(false).bits(), 0xfe);
  // 0x81 contains bit 0x01 and 0x80 does not, so a test for any nonzero flag would fail here.
  EXPECT_TRUE(TraceFlags(0x81).IsSampled());
  EXPECT_FALSE(TraceFlags(0x80).IsSampled());
  EXPECT_EQ(TraceFlags(0x0a).String(), "0a");
  EXPECT_EQ(TraceFlags().String(), "00");
  EXPECT_EQ(FlagsSampled.String(), "01");
  EXPECT_EQ(TraceFlags(0xab).MarshalJSON(), "\"ab\"");
}

// The kinds 6 and -1 lie just outside the two ends of the name table and must give the fallback
// name.
TEST(SpanKind, Names) {
  const struct {
    int64_t kind;
    const char* name;
  } cases[] = {
      {0, "unspecified"}, {1, "internal"}, {2, "server"},      {3, "client"},
      {4, "producer"},    {5, "consumer"}, {6, "unspecified"}, {-1, "unspecified"},
  };
  for (const auto& c : cases) EXPECT_EQ(String(SpanKind{c.kind}), c.name) << c.kind;
}

}  // namespace
}  // namespace ambrel::trace
