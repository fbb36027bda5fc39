/*
 * Tests the log record handle by writing through it and reading back, either through the getters
 * or by comparing the underlying schema records through orig. The fixture owns the records, and
 * the tests work on handles that point into them. Between them the tests cover the zero state,
 * severity names, and copying and moving, including a record copied or moved onto itself.
 */
#include "model/pdata/log_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "model/pdata/attribute_map.h"
#include "model/pdata/attribute_testutil.h"
#include "platform/protort/walk.h"

namespace ambrel::pdata {
namespace {

namespace v1 = proto::logs::v1;

class LogRecordTest : public ::testing::Test {
 protected:
  // Appending may reallocate the vector, but that moves only the unique_ptrs; the records stay in
  // place, so handles taken earlier remain valid.
  LogRecord NewRecord() { return LogRecordSlice(&records_).AppendEmpty(); }

  // A record with every field set and a text body.
  LogRecord FullRecord() {
    const LogRecord r = NewRecord();
    r.SetTimestamp(Timestamp(42));
    r.SetTraceID(NewTraceID({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    r.SetSpanID(NewSpanID({1, 2, 3, 4, 5, 6, 7, 8}));
    r.SetFlags(1);
    r.SetSeverityText("warning");
    r.SetSeverityNumber(SeverityNumberWARN);
    r.SetName("slow query");
    r.Body().SetStringVal("took 3s");
    r.Attributes().InsertString("db", "orders");
    r.SetDroppedAttributesCount(2);
    return r;
  }

  // Owns each record the handles refer to, so a handle must not outlive the fixture.
  std::vector<std::unique_ptr<v1::LogRecord>> records_;
};

TEST_F(LogRecordTest, AppendEmptyReadsAsZero) {
  const LogRecord r = NewRecord();
  EXPECT_EQ(r.Timestamp(), Timestamp(0));
  EXPECT_EQ(r.SeverityNumber(), SeverityNumberUNDEFINED);
  EXPECT_EQ(String(r.SeverityNumber()), "SEVERITY_NUMBER_UNSPECIFIED");
  EXPECT_EQ(r.SeverityText(), "");
  EXPECT_EQ(r.Name(), "");
  EXPECT_EQ(r.Body().Type(), AttributeValueTypeEmpty);
  EXPECT_EQ(r.Attributes().Len(), 0);
  EXPECT_EQ(r.Flags(), 0u);
  EXPECT_EQ(r.DroppedAttributesCount(), 0u);
  EXPECT_TRUE(r.TraceID().IsEmpty());
  EXPECT_TRUE(r.SpanID().IsEmpty());
}

TEST_F(LogRecordTest, SeverityTextsAndUncheckedValues) {
  // 24 is the highest named severity, so 25 comes out as the decimal "25"; -1 shows that the
  // number is printed as signed.
  const std::pair<SeverityNumber, const char*> cases[] = {
      {SeverityNumberTRACE, "SEVERITY_NUMBER_TRACE"},
      {SeverityNumberINFO, "SEVERITY_NUMBER_INFO"},
      {SeverityNumberINFO2, "SEVERITY_NUMBER_INFO2"},
      {SeverityNumberERROR3, "SEVERITY_NUMBER_ERROR3"},
      {SeverityNumberFATAL4, "SEVERITY_NUMBER_FATAL4"},
      {static_cast<SeverityNumber>(25), "25"},
      {static_cast<SeverityNumber>(-1), "-1"},
  };
  for (const auto& [n, want] : cases) EXPECT_EQ(String(n), want);
  EXPECT_EQ(static_cast<int>(SeverityNumberFATAL4), 24);

  const LogRecord r = NewRecord();
  r.SetSeverityNumber(static_cast<SeverityNumber>(25));
  EXPECT_EQ(r.SeverityNumber(), 25);
  r.SetFlags(std::numeric_limits<uint32_t>::max());  // no mask
  EXPECT_EQ(r.Flags(), std::numeric_limits<uint32_t>::max());
}

TEST_F(LogRecordTest, CopyToReplacesEveryField) {
  const LogRecord src = FullRecord();
  const LogRecord empty = NewRecord();
  const LogRecord dst = NewRecord();
  src.CopyTo(dst);
  EXPECT_EQ(*dst.orig, *src.orig);
  // Empty identifiers and an empty body copied in empty the destination's.
  empty.CopyTo(dst);
  // dst was full after the first copy, so a field that CopyTo skipped would still hold its old
  // value here.
  EXPECT_TRUE(protort::IsZero(*dst.orig));
  src.CopyTo(src);
  EXPECT_EQ(src.Name(), "slow query");
}

TEST_F(LogRecordTest, BodyCopies) {
  testing::ValueStore store;
  using Set = std::function<void(AttributeValue)>;
  const Set map = [&store](AttributeValue v) { store.Map({{"k", store.Str("v")}}).CopyTo(v); };
  const Set text = [](AttributeValue v) { v.SetStringVal("text"); };
  // Leaves the body as AppendEmpty made it, which is empty.
  const Set none = [](AttributeValue) {};
  struct Case {
    const char* name;
    Set src, dst;
    AttributeValueType want;
  };
  // Each row names the source body, the body dst holds beforehand, and the type expected in dst
  // after the copy.
  const Case cases[] = {
      {"map into an empty body", map, none, AttributeValueTypeMap},
      {"text over a map", text, map, AttributeValueTypeString},
      {"empty over a text", none, text, AttributeValueTypeEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LogRecord src = NewRecord();
    const LogRecord dst = NewRecord();
    c.src(src.Body());
    c.dst(dst.Body());
    src.CopyTo(dst);
    EXPECT_EQ(dst.Body().Type(), c.want);
    EXPECT_TRUE(dst.Body().Equal(src.Body()));
    if (c.want == AttributeValueTypeMap) {  // a map of its own
      // Both maps start with the single key "k"; adding "added" to dst gives it 2 entries, while
      // src must stay at 1, which a shared map would not.
      dst.Body().MapVal().InsertInt("added", 1);
      EXPECT_EQ(src.Body().MapVal().Len(), 1);
      EXPECT_EQ(dst.Body().MapVal().Len(), 2);
    }
  }
}

TEST_F(LogRecordTest, MoveToLeavesAZeroRecord) {
  const LogRecord src = FullRecord();
  v1::LogRecord want;
  // The snapshot must be taken before the move, since MoveTo leaves src zero and nothing would
  // remain to compare with.
  src.orig->CopyTo(want);
  const LogRecord dst = FullRecord();
  // Otherwise dst would already equal want, and the comparison after the move would pass even if
  // nothing had moved.
  dst.SetName("replaced");
  src.MoveTo(dst);
  EXPECT_EQ(*dst.orig, want);
  EXPECT_TRUE(protort::IsZero(*src.orig));
  EXPECT_EQ(src.Body().Type(), AttributeValueTypeEmpty);
  // Moving a record onto itself must keep its content rather than reset it to zero.
  dst.MoveTo(dst);
  EXPECT_EQ(*dst.orig, want);
}

}  // namespace
}  // namespace ambrel::pdata
