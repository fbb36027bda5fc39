/*
 * Checks which span a lookup finds along a chain of contexts, comparing spans by pointer. The
 * chains are built with ContextWithSpan and with values under an unrelated key, so nearest-entry,
 * null-entry and no-entry lookups are all covered. The mocks are strict, so a lookup that called a
 * method on the span it finds would fail the test.
 */
#include "trace/context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "trace/mock_span_test.h"
#include "trace/noop.h"

namespace ambrel::trace {
namespace {

using ::testing::Return;
using ::testing::StrictMock;

TEST(SpanFromContext, WithoutASpanGivesTheNoopSpan) {
  const std::shared_ptr<Span> span = SpanFromContext(Background());
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(span, NoopSpanInstance());
  EXPECT_FALSE(span->IsRecording());

  static const ContextKey<int> other{"other"};
  // An entry under another key must not be taken for a span, so the lookup still falls back.
  EXPECT_EQ(SpanFromContext(Background().WithValue(other, 1)), NoopSpanInstance());
  EXPECT_FALSE(SpanContextFromContext(Background()).IsValid());
}

TEST(SpanFromContext, GivesTheNearestSpan) {
  static const ContextKey<int> other{"other"};
  auto outer = std::make_shared<StrictMock<MockSpan>>();
  auto inner = std::make_shared<StrictMock<MockSpan>>();

  const Context parent = Background().WithValue(other, 7);
  const Context with_outer = ContextWithSpan(parent, outer);
  const Context grandchild = with_outer.WithValue(other, 8);
  // The chain is now Background, other=7, outer, other=8, inner; each lookup below starts at a
  // different link of it.
  const Context with_inner = ContextWithSpan(grandchild, inner);

  EXPECT_EQ(SpanFromContext(parent), NoopSpanInstance());  // the parent is unchanged
  EXPECT_EQ(SpanFromContext(with_outer), outer);
  EXPECT_EQ(*with_outer.Value(other), 7);  // other values stay visible
  EXPECT_EQ(SpanFromContext(grandchild), outer);
  EXPECT_EQ(SpanFromContext(with_inner), inner);
  EXPECT_EQ(SpanFromContext(with_outer), outer);

  // A null span hides the ancestors' spans.
  const Context hidden = ContextWithSpan(with_inner, nullptr);
  EXPECT_EQ(SpanFromContext(hidden), NoopSpanInstance());
  // The null entry only hides what lies above it: a span added below it is nearer and is found
  // again.
  EXPECT_EQ(SpanFromContext(ContextWithSpan(hidden, outer)), outer);
}

TEST(SpanContextFromContext, IsTheSpansSpanContext) {
  auto span = std::make_shared<StrictMock<MockSpan>>();
  SpanID id;
  id.bytes[0] = 9;
  // Only the span identifier is set, so this span context is not valid as a whole; it must come
  // back all the same. WillOnce also makes a second call to the span fail the test.
  EXPECT_CALL(*span, SpanContext()).WillOnce(Return(trace::SpanContext().WithSpanID(id)));
  EXPECT_EQ(SpanContextFromContext(ContextWithSpan(Background(), span)).SpanID(), id);
}

}  // namespace
}  // namespace ambrel::trace
