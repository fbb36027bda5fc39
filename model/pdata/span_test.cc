/*
 * Checks the span, event, link and status handles: zero values, names of kinds and codes, setters
 * that accept anything, and the difference between copying and moving. The fixture owns a list of
 * span records, and NewSpan and FullSpan append to it and return handles into it. Two kinds of
 * equality matter here: comparing handles asks whether they view the same record, while comparing
 * the records behind orig asks whether their contents match. The copy and move tests use the first
 * to tell a reused or moved record from a fresh one.
 */
#include "model/pdata/span.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/protort/walk.h"

namespace ambrel::pdata {
namespace {

namespace v1 = proto::trace::v1;

// Sets the first and the last of the 16 bytes, so Tid(1) is 01, fourteen zero bytes, 01. A copy
// that lost either end would compare unequal.
TraceID Tid(uint8_t b) {
  std::array<uint8_t, 16> bytes{};
  bytes[0] = b;
  bytes[15] = b;
  return NewTraceID(bytes);
}

// Sets only the last of the 8 bytes: Sid(2) is seven zero bytes and then 02.
SpanID Sid(uint8_t b) {
  std::array<uint8_t, 8> bytes{};
  bytes[7] = b;
  return NewSpanID(bytes);
}

// A span list of its own.
class SpanTest : public ::testing::Test {
 protected:
  // The slice is a temporary, but the span it returns views a record owned by spans_ and stays
  // usable for the rest of the test.
  Span NewSpan() { return SpanSlice(&spans_).AppendEmpty(); }

  // A span with every field set, 2 events and 1 link.
  Span FullSpan() {
    // Identifiers use the numbers 1 to 5 and the dropped counts are 1, 2, 3, 6 and 7, so a copy
    // that mixes up two fields of the same type shows as a mismatch. Tests below rely on these
    // values, such as 4 for "bytes" and 15 for the event time.
    const Span s = NewSpan();
    s.SetTraceID(Tid(1));
    s.SetSpanID(Sid(2));
    s.SetTraceState("k=v");
    s.SetParentSpanID(Sid(3));
    s.SetName("query");
    s.SetKind(SpanKindClient);
    s.SetStartTimestamp(Timestamp(10));
    s.SetEndTimestamp(Timestamp(20));
    s.Attributes().InsertString("db", "orders");
    s.SetDroppedAttributesCount(1);
    for (const char* name : {"sent", "received"}) {
      const SpanEvent e = s.Events().AppendEmpty();
      e.SetName(name);
      e.SetTimestamp(Timestamp(15));
      e.Attributes().InsertInt("bytes", 4);
      e.SetDroppedAttributesCount(2);
    }
    s.SetDroppedEventsCount(3);
    const SpanLink l = s.Links().AppendEmpty();
    l.SetTraceID(Tid(4));
    l.SetSpanID(Sid(5));
    l.SetTraceState("a=b");
    l.Attributes().InsertBool("sampled", true);
    l.SetDroppedAttributesCount(6);
    s.SetDroppedLinksCount(7);
    s.Status().SetCode(StatusCodeError);
    s.Status().SetMessage("timeout");
    return s;
  }

  // Holds the records by pointer, so a handle from an earlier NewSpan stays valid when a later one
  // makes the vector grow.
  std::vector<std::unique_ptr<v1::Span>> spans_;
};

TEST_F(SpanTest, AppendEmptyReadsAsZero) {
  const Span s = NewSpan();
  EXPECT_TRUE(s.TraceID().IsEmpty());
  EXPECT_TRUE(s.SpanID().IsEmpty());
  EXPECT_TRUE(s.ParentSpanID().IsEmpty());
  EXPECT_EQ(s.TraceState(), "");
  EXPECT_EQ(s.Name(), "");
  EXPECT_EQ(s.Kind(), SpanKindUnspecified);
  EXPECT_EQ(String(s.Kind()), "SPAN_KIND_UNSPECIFIED");
  EXPECT_EQ(s.StartTimestamp(), Timestamp(0));
  EXPECT_EQ(s.EndTimestamp(), Timestamp(0));
  EXPECT_EQ(s.Attributes().Len(), 0);
  EXPECT_EQ(s.Events().Len(), 0);
  // A fresh span has not even reserved storage for its lists.
  EXPECT_EQ(s.Events().orig->capacity(), 0u);
  EXPECT_EQ(s.Links().Len(), 0);
  EXPECT_EQ(s.Links().orig->capacity(), 0u);
  EXPECT_EQ(s.DroppedAttributesCount(), 0u);
  EXPECT_EQ(s.DroppedEventsCount(), 0u);
  EXPECT_EQ(s.DroppedLinksCount(), 0u);
  EXPECT_EQ(s.Status().Code(), StatusCodeUnset);
  EXPECT_EQ(String(s.Status().Code()), "STATUS_CODE_UNSET");
  EXPECT_EQ(s.Status().Message(), "");
}

TEST(SpanTextTest, KindsAndCodes) {
  // 7 and -1 have no name in the schema, so the number itself is the text, sign included.
  const std::pair<SpanKind, const char*> kinds[] = {
      {SpanKindInternal, "SPAN_KIND_INTERNAL"}, {SpanKindServer, "SPAN_KIND_SERVER"},
      {SpanKindConsumer, "SPAN_KIND_CONSUMER"}, {static_cast<SpanKind>(7), "7"},
      {static_cast<SpanKind>(-1), "-1"},
  };
  for (const auto& [k, want] : kinds) EXPECT_EQ(String(k), want);
  const std::pair<StatusCode, const char*> codes[] = {
      {StatusCodeOk, "STATUS_CODE_OK"},
      {StatusCodeError, "STATUS_CODE_ERROR"},
      {static_cast<StatusCode>(3), "3"},
      {static_cast<StatusCode>(-2), "-2"},
  };
  for (const auto& [c, want] : codes) EXPECT_EQ(String(c), want);
  // The data model's numbers are the schema's: ok 1, error 2.
  EXPECT_EQ(static_cast<int>(StatusCodeOk), v1::Status_STATUS_CODE_OK);
  EXPECT_EQ(static_cast<int>(StatusCodeError), v1::Status_STATUS_CODE_ERROR);
}

TEST_F(SpanTest, SettersStoreAnything) {
  const Span s = NewSpan();
  s.SetSpanID(Sid(9));
  s.SetParentSpanID(s.SpanID());
  s.SetStartTimestamp(Timestamp(100));
  s.SetEndTimestamp(Timestamp(1));
  s.SetKind(static_cast<SpanKind>(7));
  s.Status().SetCode(static_cast<StatusCode>(-5));
  // The length 4 is passed because the last text ends in a zero byte; built from the literal
  // alone, the string would stop after 3 bytes.
  const std::string states[] = {"", "not=a,valid state", std::string("\x01\xff=\0", 4)};
  for (const std::string& state : states) {
    s.SetTraceState(state);
    EXPECT_EQ(s.TraceState(), state);
  }
  EXPECT_EQ(s.ParentSpanID(), Sid(9));
  EXPECT_GT(s.StartTimestamp(), s.EndTimestamp());
  EXPECT_EQ(s.Kind(), 7);
  EXPECT_EQ(s.Status().Code(), -5);
}

TEST_F(SpanTest, CopyToReusesTheDestinationsEventRecords) {
  const Span src = FullSpan();
  const Span dst = NewSpan();
  // Five old events against the source's two: the copy has to keep the first two records,
  // overwrite their names and drop the other three.
  for (int i = 0; i < 5; ++i) dst.Events().AppendEmpty().SetName("old");
  dst.Attributes().InsertString("stale", "x");
  // Taken before the copy, so that the comparisons below can show that the same records are still
  // in place.
  const SpanEvent first = dst.Events().At(0);
  const SpanEvent second = dst.Events().At(1);

  src.CopyTo(dst);
  EXPECT_EQ(*dst.orig, *src.orig);  // every field, deeply
  ASSERT_EQ(dst.Events().Len(), 2);
  EXPECT_EQ(dst.Events().At(0), first);
  EXPECT_EQ(dst.Events().At(1), second);
  EXPECT_EQ(second.Name(), "received");
  ASSERT_EQ(dst.Links().Len(), 1);
  // Handles differ when their records do, so the link was duplicated and is not shared with the
  // source.
  EXPECT_NE(dst.Links().At(0), src.Links().At(0));
  EXPECT_EQ(dst.DroppedEventsCount(), 3u);
  EXPECT_EQ(dst.DroppedLinksCount(), 7u);
  EXPECT_EQ(dst.Status().Message(), "timeout");

  // The copy is independent of the source.
  src.Events().At(0).Attributes().UpsertInt("bytes", 8);
  src.Links().At(0).SetTraceState("changed");
  // The source event now holds 8, while first views the destination's record and still reads the 4
  // set by FullSpan.
  EXPECT_EQ(first.Attributes().Get("bytes").first.IntVal(), 4);
  EXPECT_EQ(dst.Links().At(0).TraceState(), "a=b");

  // Returns before any step, so the event records stay in place as well as the values.
  dst.CopyTo(dst);
  EXPECT_EQ(dst.Events().At(0), first);
  EXPECT_EQ(dst.Name(), "query");
}

TEST_F(SpanTest, MoveToTakesStatusAndLists) {
  const Span src = FullSpan();
  // Both handles are taken before the move and then part ways. An event record is held by pointer,
  // so event follows it into dst; the status is embedded in the span record, so status stays with
  // src and reads the zero state.
  const SpanEvent event = src.Events().At(1);
  const SpanStatus status = src.Status();
  status.SetCode(StatusCodeOk);
  const Span dst = NewSpan();
  dst.SetName("replaced");

  src.MoveTo(dst);
  EXPECT_EQ(dst.Status().Code(), StatusCodeOk);
  EXPECT_EQ(dst.Status().Message(), "timeout");
  EXPECT_EQ(status.Code(), StatusCodeUnset);  // the handle views the source's status
  EXPECT_EQ(dst.Events().At(1), event);       // event records moved, not copied
  EXPECT_EQ(dst.Name(), "query");
  EXPECT_TRUE(protort::IsZero(*src.orig));
  EXPECT_EQ(src.Events().orig->capacity(), 0u);

  dst.MoveTo(dst);
  EXPECT_EQ(dst.Name(), "query");
  EXPECT_EQ(dst.Events().Len(), 2);
}

TEST_F(SpanTest, StatusMoveAndCopy) {
  const SpanStatus a = NewSpan().Status();
  const SpanStatus b = NewSpan().Status();
  a.SetCode(StatusCodeError);
  a.SetMessage("failed");
  a.CopyTo(b);
  EXPECT_EQ(b.Code(), StatusCodeError);
  EXPECT_EQ(b.Message(), "failed");

  // An empty message is a value like any other: the move must replace "failed" in a with it, not
  // keep the old text.
  b.SetMessage("");
  b.SetCode(StatusCodeOk);
  b.MoveTo(a);
  EXPECT_EQ(a.Code(), StatusCodeOk);
  EXPECT_EQ(a.Message(), "");
  EXPECT_EQ(b.Code(), StatusCodeUnset);
  a.MoveTo(a);
  a.CopyTo(a);
  EXPECT_EQ(a.Code(), StatusCodeOk);
}

TEST_F(SpanTest, EventAndLinkCopies) {
  const Span src = FullSpan();
  const Span dst = NewSpan();

  // A link with empty identifiers empties the destination's.
  const SpanLink from = src.Links().AppendEmpty();
  from.SetTraceState("only=state");
  from.Attributes().InsertString("k", "v");
  from.SetDroppedAttributesCount(2);
  const SpanLink to = dst.Links().AppendEmpty();
  to.SetTraceID(Tid(8));
  to.SetSpanID(Sid(8));
  to.SetTraceState("old");
  from.CopyTo(to);
  EXPECT_EQ(*to.orig, *from.orig);
  EXPECT_TRUE(to.TraceID().IsEmpty());
  EXPECT_TRUE(to.SpanID().IsEmpty());

  // Copies FullSpan's link over the one just emptied, so identifiers must also arrive where there
  // were none.
  src.Links().At(0).CopyTo(to);
  EXPECT_EQ(to.TraceID(), Tid(4));
  EXPECT_EQ(to.SpanID(), Sid(5));
  EXPECT_EQ(to.TraceState(), "a=b");

  const SpanEvent event = dst.Events().AppendEmpty();
  event.Attributes().InsertString("stale", "x");
  src.Events().At(0).CopyTo(event);
  EXPECT_EQ(*event.orig, *src.Events().At(0).orig);
  EXPECT_EQ(event.Timestamp(), Timestamp(15));
  // Only "bytes" remains; a copy that merged the lists would leave "stale" as a second entry.
  EXPECT_EQ(event.Attributes().Len(), 1);

  // This append may make the list grow, yet event is still used below: the list holds its records
  // by pointer, so they do not change address.
  const SpanEvent moved = dst.Events().AppendEmpty();
  event.MoveTo(moved);
  EXPECT_EQ(moved.Name(), "sent");
  EXPECT_TRUE(protort::IsZero(*event.orig));
}

}  // namespace
}  // namespace ambrel::pdata
