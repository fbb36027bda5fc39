/*
 * Checks that the no-op tracer hands out shared objects, ignores options and picks the right span
 * for each kind of parent context. The parent cases are no span, the no-op span, a span of another
 * implementation and a nonRecordingSpan. Spans are compared by pointer, so an equal but separate
 * object would not pass.
 */
#include "trace/noop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "trace/context.h"
#include "trace/mock_span_test.h"

namespace ambrel::trace {
namespace {

using ::testing::StrictMock;

std::shared_ptr<Tracer> NoopTracer() {
  // The option reports a failure if it is ever run, which proves that the provider ignores options
  // instead of applying them to a configuration that is dropped.
  const TracerOption never{[](TracerConfig&) { ADD_FAILURE() << "tracer option applied"; }};
  return NewNoopTracerProvider()->Tracer("any", {&never, 1});
}

TEST(NoopTracer, SpansAreKeptInTheContextAndNeverRecord) {
  const std::shared_ptr<TracerProvider> provider = NewNoopTracerProvider();
  EXPECT_EQ(provider, NewNoopTracerProvider());
  EXPECT_EQ(provider->Tracer("a", {}), provider->Tracer("b", {}));

  const SpanStartOption never{[](SpanConfig&) { ADD_FAILURE() << "start option applied"; }};
  // A real link option sits beside the failing one; the span context must stay empty with both
  // given.
  const SpanStartOption options[] = {never, WithLinks({Link{}})};
  auto [ctx, span] = NoopTracer()->Start(Background(), "scraper/x/MetricsScraped", options);
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(SpanFromContext(ctx), span);
  EXPECT_FALSE(span->IsRecording());
  EXPECT_FALSE(span->SpanContext().IsValid());
  EXPECT_FALSE(span->SpanContext().HasTraceID());
  EXPECT_FALSE(span->SpanContext().HasSpanID());
  EXPECT_TRUE(span->SpanContext().Equal(trace::SpanContext()));
  EXPECT_EQ(span->TracerProvider(), provider);

  // Everything set is dropped, also after End.
  const attribute::KeyValue attrs[] = {attribute::String("format", "metrics"),
                                       attribute::Int64("scraped_metric_points", 3)};
  span->SetAttributes(attrs);
  span->SetStatus(codes::Error, "failed");
  span->SetName("renamed");
  span->AddEvent("event", {});
  span->RecordError(errors::New("boom"), {});
  span->End({});
  span->SetAttributes(attrs);
  span->End({});
  EXPECT_FALSE(span->IsRecording());
  // SetError is not a member of Span, so the call needs the concrete type. The unchecked cast
  // holds because Start over Background gives a noopSpan.
  static_cast<noopSpan&>(*span).SetError(true);

  // A span opened under it is again the no-op span, in a new child context.
  auto [child_ctx, child] = NoopTracer()->Start(ctx, "child", {});
  EXPECT_EQ(child, span);
  EXPECT_EQ(SpanFromContext(child_ctx), span);
}

TEST(NoopTracer, ReplacesASpanOfAnotherImplementation) {
  // Start may look only at the type of this span: calling even IsRecording on the strict mock
  // would fail the test.
  auto other = std::make_shared<StrictMock<MockSpan>>();  // no call is expected
  const Context parent = ContextWithSpan(Background(), other);
  auto [ctx, span] = NoopTracer()->Start(parent, "op", {});
  EXPECT_EQ(span, NoopSpanInstance());
  EXPECT_EQ(SpanFromContext(ctx), NoopSpanInstance());
  // The replacement is stored in a child context, so the parent still gives the mock.
  EXPECT_EQ(SpanFromContext(parent), other);
}

TEST(NoopTracer, PassesOnANonRecordingSpan) {
  // With only the trace identifier set, the carried span context has no valid span identifier.
  // Start passes the span on even so, because its type decides and not the validity of what it
  // carries.
  TraceID id;
  id.bytes[0] = 1;
  auto carried = std::make_shared<nonRecordingSpan>(trace::SpanContext().WithTraceID(id));
  const Context parent = ContextWithSpan(Background(), carried);
  auto [ctx, span] = NoopTracer()->Start(parent, "op", {});
  EXPECT_EQ(span, carried);
  EXPECT_EQ(SpanFromContext(ctx), carried);
  EXPECT_EQ(span->SpanContext().TraceID(), id);
  EXPECT_FALSE(span->IsRecording());
  EXPECT_EQ(span->TracerProvider(), NewNoopTracerProvider());
}

}  // namespace
}  // namespace ambrel::trace
