/*
 * Checks that an option made from links adds them after those a span configuration already holds,
 * and that default-constructed span and tracer configurations start out empty or unspecified.
 */
#include "trace/trace.h"

#include <gtest/gtest.h>

namespace ambrel::trace {
namespace {

// The number goes into both the span ID and the attribute, so a link that lost or swapped either
// half shows up.
Link LinkTo(uint8_t last_span_byte) {
  SpanID id;
  id.bytes[7] = last_span_byte;
  return Link{SpanContext().WithSpanID(id), {attribute::Int64("n", last_span_byte)}};
}

TEST(WithLinks, AppendsBehindTheLinksTheConfigurationHas) {
  SpanConfig cfg;
  EXPECT_TRUE(cfg.Links().empty());
  WithLinks({LinkTo(1), LinkTo(2)}).applySpanStart(cfg);
  ASSERT_EQ(cfg.Links().size(), 2u);

  const SpanStartOption opt = WithLinks({LinkTo(3), LinkTo(4)});
  // Applying the copy shows that copying an option keeps its links.
  const SpanStartOption copy = opt;
  copy.applySpanStart(cfg);
  ASSERT_EQ(cfg.Links().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(cfg.Links()[i].SpanContext.SpanID().bytes[7], i + 1);
    EXPECT_EQ(cfg.Links()[i].Attributes.at(0).Value.AsInt64(), static_cast<int64_t>(i + 1));
  }

  WithLinks({}).applySpanStart(cfg);
  EXPECT_EQ(cfg.Links().size(), 4u);
}

TEST(SpanConfig, StartsEmpty) {
  const SpanConfig cfg;
  EXPECT_TRUE(cfg.Attributes().empty());
  EXPECT_EQ(cfg.Timestamp(), std::chrono::system_clock::time_point());
  EXPECT_FALSE(cfg.NewRoot());
  EXPECT_EQ(cfg.SpanKind(), SpanKindUnspecified);
  EXPECT_FALSE(cfg.StackTrace());
  const TracerConfig tc;
  EXPECT_EQ(tc.InstrumentationVersion(), "");
  EXPECT_EQ(tc.SchemaURL(), "");
}

}  // namespace
}  // namespace ambrel::trace
