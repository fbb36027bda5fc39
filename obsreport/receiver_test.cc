/*
 * Runs receiver operations against the fixture's sink and tracer provider and checks the rows,
 * tags and spans that come out. The sink and the provider keep what earlier cases of a loop
 * produced, so a case notes the row count first and looks at the rows added after it. The
 * remaining tests cover the three signals, the linked root span of a long-lived operation and the
 * level that turns measurements off.
 */
#include "obsreport/receiver.h"

#include <gtest/gtest.h>

#include "internal/obsreportconfig/obsmetrics/obsmetrics.h"
#include "internal/obsreportconfig/obsreportconfig.h"
#include "obsreport/obsreport_test_util.h"
#include "trace/context.h"

namespace ambrel::obsreport {
namespace {

using ReceiverTest = ObsReportTest;

// Each case builds its own receiver and runs one start and end with 32 points; the error alone
// decides which side the 32 land on.
TEST_F(ReceiverTest, MetricsOperation) {
  struct Case {
    const char* name;
    std::string id, transport;
    bool recording;
    Error err;
    std::string want_span;
    Pairs want_tags, want_attrs;
  };
  const Error failed = errors::New("consumer refused");
  const Case cases[] = {
      {"accepted",
       "postgresql",
       "",
       true,
       Error(),
       "receiver/postgresql/MetricsReceived",
       {{"receiver", "postgresql"}, {"transport", ""}},
       {{"format", ""}, {"accepted_metric_points", "32"}, {"refused_metric_points", "0"}}},
      {"refused",
       "postgresql",
       "",
       true,
       failed,
       "receiver/postgresql/MetricsReceived",
       {{"receiver", "postgresql"}, {"transport", ""}},
       {{"format", ""}, {"accepted_metric_points", "0"}, {"refused_metric_points", "32"}}},
      {"a transport and a name part",
       "postgresql/primary",
       "tcp",
       true,
       Error(),
       "receiver/postgresql/primary/MetricsReceived",
       {{"receiver", "postgresql/primary"}, {"transport", "tcp"}},
       {{"transport", "tcp"},
        {"format", ""},
        {"accepted_metric_points", "32"},
        {"refused_metric_points", "0"}}},
      {"a span that does not record",
       "postgresql",
       "tcp",
       false,
       failed,
       "",
       {{"receiver", "postgresql"}, {"transport", "tcp"}},
       {}},
      {"a tag value the stats layer refuses",
       "postgresql/tab\there",
       "",
       true,
       Error(),
       "receiver/postgresql/tab\there/MetricsReceived",
       {},
       {{"format", ""}, {"accepted_metric_points", "32"}, {"refused_metric_points", "0"}}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Taken before the operation, so that `rows_before` is the index of this case's first row and
    // `spans_before + 1` the span count expected after it.
    size_t rows_before = sink_->Rows().size(), spans_before = provider_->Spans().size();
    Receiver obs = NewReceiver({.ReceiverID = ID(tc.id),
                                .Transport = tc.transport,
                                .ReceiverCreateSettings = Settings(tc.recording)});
    Context ctx = obs.StartMetricsOp(Background());
    obs.EndMetricsOp(ctx, "", 32, tc.err);

    std::vector<stats::testing::Row> rows = sink_->Rows();
    // Fatal on a mismatch, since the lines below index two rows past the old end. The accepted row
    // comes first, then the refused one.
    ASSERT_EQ(rows.size(), rows_before + 2);
    EXPECT_EQ(rows[rows_before].measure, "receiver/accepted_metric_points");
    EXPECT_EQ(rows[rows_before].value, tc.err ? 0 : 32);
    EXPECT_EQ(rows[rows_before + 1].measure, "receiver/refused_metric_points");
    EXPECT_EQ(rows[rows_before + 1].value, tc.err ? 32 : 0);
    EXPECT_EQ(rows[rows_before + 1].call, rows[rows_before].call) << "recorded in one call";
    // With the tab in the identity no tag survives, not even the valid transport one, yet both
    // rows are still recorded and the span keeps the identity as given.
    EXPECT_EQ(TextsOf(rows[rows_before].tags), tc.want_tags);

    std::vector<tracetest::SpanRecord> spans = provider_->Spans();
    // Without a recording provider the rows above are still expected, but the provider must have
    // gained no span.
    if (!tc.recording) {
      EXPECT_EQ(spans.size(), spans_before);
      continue;
    }
    ASSERT_EQ(spans.size(), spans_before + 1);
    const tracetest::SpanRecord& span = spans.back();
    EXPECT_EQ(span.name, tc.want_span);
    EXPECT_EQ(span.tracer, tc.id) << "the tracer is named after the receiver";
    EXPECT_FALSE(span.parent.IsValid());
    EXPECT_EQ(span.ends, 1);
    // The comparison depends on order: the transport is set when the span starts, so it precedes
    // the format and the counts, which are added at the end. An empty transport adds no attribute.
    EXPECT_EQ(TextsOf(span.attributes), tc.want_attrs);
    EXPECT_EQ(span.status_code, tc.err ? codes::Error : codes::Unset);
    EXPECT_EQ(span.status_description, tc.err ? "consumer refused" : "");
  }
}

// Member pointers pair each start with the end of its signal, so one loop body checks that neither
// the span suffix nor the measures are mixed up between signals.
TEST_F(ReceiverTest, EverySignal) {
  struct Case {
    Context (Receiver::*start)(const Context&) const;
    void (Receiver::*end)(const Context&, std::string_view, int64_t, const Error&) const;
    const char* want_span;
    const char *accepted, *refused;
  };
  const Case cases[] = {
      {&Receiver::StartTracesOp, &Receiver::EndTracesOp, "receiver/r/TraceDataReceived",
       "accepted_spans", "refused_spans"},
      {&Receiver::StartMetricsOp, &Receiver::EndMetricsOp, "receiver/r/MetricsReceived",
       "accepted_metric_points", "refused_metric_points"},
      {&Receiver::StartLogsOp, &Receiver::EndLogsOp, "receiver/r/LogsReceived",
       "accepted_log_records", "refused_log_records"},
  };
  // One receiver serves all three signals, which works because its start and end methods are const
  // and the operation's state travels in the context.
  Receiver obs = NewReceiver({.ReceiverID = ID("r"), .ReceiverCreateSettings = Settings()});
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.want_span);
    size_t before = sink_->Rows().size();
    Context ctx = (obs.*tc.start)(Background());
    (obs.*tc.end)(ctx, "json", 7, errors::New("no"));
    std::vector<stats::testing::Row> rows = sink_->Rows();
    ASSERT_EQ(rows.size(), before + 2);
    // The measure name is the attribute key with "receiver/" in front: "accepted_spans" on the
    // span is "receiver/accepted_spans" in the sink.
    EXPECT_EQ(rows[before].measure, std::string("receiver/") + tc.accepted);
    EXPECT_EQ(rows[before + 1].measure, std::string("receiver/") + tc.refused);
    EXPECT_EQ(rows[before + 1].value, 7);
    const tracetest::SpanRecord span = provider_->Spans().back();
    EXPECT_EQ(span.name, tc.want_span);
    // The operation ends with an error, so all 7 items are refused and the accepted count is
    // present as 0.
    EXPECT_EQ(TextsOf(span.attributes),
              (Pairs{{"format", "json"}, {tc.accepted, "0"}, {tc.refused, "7"}}));
  }
}

TEST_F(ReceiverTest, LongLivedOperationIsALinkedRoot) {
  auto [caller_ctx, caller] = provider_->Tracer("caller", {})->Start(Background(), "caller", {});
  Receiver obs = NewReceiver(
      {.ReceiverID = ID("r"), .LongLivedCtx = true, .ReceiverCreateSettings = Settings()});
  Context ctx = obs.StartMetricsOp(caller_ctx);

  // Found by name, because the same provider also made the caller's span. The operation has not
  // been ended at this point.
  std::optional<tracetest::SpanRecord> span = provider_->SpanNamed("receiver/r/MetricsReceived");
  ASSERT_TRUE(span.has_value());
  EXPECT_FALSE(span->parent.IsValid());
  // A root span begins a trace of its own, so the link checked below is the only connection to the
  // caller.
  EXPECT_NE(span->span_context.TraceID(), caller->SpanContext().TraceID());
  ASSERT_EQ(span->links.size(), 1u);
  EXPECT_TRUE(span->links[0].SpanContext.Equal(caller->SpanContext()));
  EXPECT_TRUE(span->links[0].Attributes.empty());
  // No transport was configured, and the format and counts are added only by the end method.
  EXPECT_TRUE(span->attributes.empty());
  EXPECT_TRUE(trace::SpanContextFromContext(ctx).Equal(span->span_context));
  // The tags must be on the returned context even though the span itself was started from
  // `Background()`.
  EXPECT_EQ(TextsOf(stats::FromContext(ctx)), (Pairs{{"receiver", "r"}, {"transport", ""}}));
}

TEST_F(ReceiverTest, LevelNoneRecordsNoMeasures) {
  obsreportconfig::SetLevelForTesting(configtelemetry::LevelNone);
  Receiver obs = NewReceiver({.ReceiverID = ID("r"), .ReceiverCreateSettings = Settings()});
  obs.EndMetricsOp(obs.StartMetricsOp(Background()), "", 3, Error());
  // Set back before the assertions: a failing `ASSERT_EQ` leaves the test at once and would keep
  // the process-wide level at `LevelNone` for the tests that follow.
  obsreportconfig::SetLevelForTesting(configtelemetry::LevelBasic);

  EXPECT_TRUE(sink_->Rows().empty());
  // Only the measurements depend on the level; the span is still made and ended exactly once.
  ASSERT_EQ(provider_->Spans().size(), 1u);
  EXPECT_EQ(provider_->Spans()[0].ends, 1);
}

}  // namespace
}  // namespace ambrel::obsreport
