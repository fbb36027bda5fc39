/*
 * Checks the zero value, the chained With operations, equality and the exact JSON of a span
 * context. The two constants supply valid identifiers, and State builds trace states through
 * Insert, so each test varies only the parts it is about.
 */
#include "trace/spancontext.h"

#include <gtest/gtest.h>

namespace ambrel::trace {
namespace {

const TraceID kTrace{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
const SpanID kSpan{{0xa, 0xb, 0xc, 0xd, 0xe, 0xf, 0x10, 0x11}};

TraceState State(std::initializer_list<std::pair<const char*, const char*>> members) {
  TraceState s;
  for (const auto& [k, v] : members) {
    // Insert hands back a new state beside its error, so the result has to be stored in s for the
    // next member to build on it.
    auto [next, err] = s.Insert(k, v);
    EXPECT_FALSE(err);
    s = next;
  }
  return s;
}

TEST(SpanContext, ZeroValue) {
  const SpanContext sc;
  EXPECT_FALSE(sc.IsValid());
  EXPECT_FALSE(sc.HasTraceID());
  EXPECT_FALSE(sc.HasSpanID());
  EXPECT_FALSE(sc.IsRemote());
  EXPECT_FALSE(sc.IsSampled());
  EXPECT_EQ(sc.MarshalJSON(),
            R"({"TraceID":"00000000000000000000000000000000","SpanID":"0000000000000000",)"
            R"("TraceFlags":"00","TraceState":"","Remote":false})");
}

TEST(SpanContext, WithOperationsChangeOnePartOfACopy) {
  const SpanContext base;
  const SpanContext sc = base.WithTraceID(kTrace)
                             .WithSpanID(kSpan)
                             .WithTraceFlags(TraceFlags(0x03))
                             .WithTraceState(State({{"a", "<&>"}}))
                             .WithRemote(true);
  // The long chain started from base, which must still equal a fresh zero value.
  EXPECT_TRUE(base.Equal(SpanContext()));
  EXPECT_EQ(sc.TraceID(), kTrace);
  EXPECT_EQ(sc.SpanID(), kSpan);
  EXPECT_EQ(sc.TraceFlags(), TraceFlags(0x03));
  EXPECT_EQ(sc.TraceState().String(), "a=<&>");
  EXPECT_TRUE(sc.IsRemote());
  EXPECT_TRUE(sc.IsSampled());
  EXPECT_TRUE(sc.IsValid());
  EXPECT_EQ(sc.MarshalJSON(),
            R"({"TraceID":"0102030405060708090a0b0c0d0e0f10","SpanID":"0a0b0c0d0e0f1011",)"
            R"("TraceFlags":"03","TraceState":"a=\u003c\u0026\u003e","Remote":true})");

  // One identifier alone is not enough: IsValid needs both the trace ID and the span ID to be
  // nonzero.
  EXPECT_FALSE(base.WithTraceID(kTrace).IsValid());
  EXPECT_TRUE(base.WithTraceID(kTrace).HasTraceID());
  EXPECT_FALSE(base.WithSpanID(kSpan).IsValid());
}

TEST(SpanContext, Equal) {
  const SpanContext sc = SpanContext().WithTraceID(kTrace).WithSpanID(kSpan).WithTraceState(
      State({{"a", "1"}, {"b", "2"}}));
  EXPECT_TRUE(sc.Equal(sc));
  EXPECT_TRUE(sc.Equal(SpanContext().WithTraceID(kTrace).WithSpanID(kSpan).WithTraceState(
      State({{"a", "1"}, {"b", "2"}}))));
  // Each remaining check changes one part of sc and expects inequality. The state case uses the
  // same two members inserted in the opposite order, which gives a different text.
  EXPECT_FALSE(sc.Equal(sc.WithRemote(true)));
  EXPECT_FALSE(sc.Equal(sc.WithTraceState(State({{"b", "2"}, {"a", "1"}}))));
  EXPECT_FALSE(sc.Equal(sc.WithTraceFlags(FlagsSampled)));
  EXPECT_FALSE(sc.Equal(sc.WithSpanID(SpanID())));
  EXPECT_FALSE(sc.Equal(sc.WithTraceID(TraceID())));
}

}  // namespace
}  // namespace ambrel::trace
