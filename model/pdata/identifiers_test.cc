/*
 * Checks that span and trace IDs built from bytes give back the same bytes, hex text and
 * emptiness.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "model/pdata/spanid.h"
#include "model/pdata/traceid.h"

namespace ambrel::pdata {
namespace {

TEST(IdentifierHandleTest, ForwardsToTheValue) {
  const SpanID empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.HexString(), "");
  const SpanID span = NewSpanID({1, 2, 3, 4, 5, 6, 7, 0xab});
  EXPECT_FALSE(span.IsEmpty());
  EXPECT_EQ(span.HexString(), "01020304050607ab");
  EXPECT_EQ(span.Bytes(), (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 0xab}));
  // Separately made IDs with the same bytes must be equal: contents count, not identity.
  EXPECT_EQ(span, NewSpanID(span.Bytes()));

  const TraceID trace = NewTraceID({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  EXPECT_EQ(trace.HexString(), "00000000000000000000000000000001");
  // Sixteen zero bytes count as empty; one nonzero byte is enough otherwise.
  EXPECT_TRUE(NewTraceID({}).IsEmpty());
  EXPECT_EQ(trace.orig.Bytes()[15], 1);
}

}  // namespace
}  // namespace ambrel::pdata
