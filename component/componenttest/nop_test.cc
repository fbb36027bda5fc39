/*
 * Checks that the no-op settings carry the default build texts and that their logger and tracer
 * record nothing.
 */
#include "component/componenttest/nop.h"

#include <gtest/gtest.h>

namespace ambrel::componenttest {
namespace {

TEST(NopSettingsTest, DoNothing) {
  component::ReceiverCreateSettings set = NewNopReceiverCreateSettings();
  const component::TelemetrySettings& tel = set.TelemetrySettings;
  EXPECT_EQ(set.BuildInfo.Command, "ambreld");
  EXPECT_EQ(set.BuildInfo.Description, "Ambrel Collector");
  EXPECT_EQ(set.BuildInfo.Version, "latest");
  EXPECT_EQ(tel.MetricsLevel, configtelemetry::LevelNone);
  EXPECT_FALSE(tel.Logger.Enabled(logging::Level::kError));
  // These two stop the test on failure, because the tracer provider is dereferenced just below.
  ASSERT_NE(tel.MeterProvider, nullptr);
  ASSERT_NE(tel.TracerProvider, nullptr);
  // A span is still handed out and can be used; it just does not record and has no valid context.
  auto [ctx, span] = tel.TracerProvider->Tracer("componenttest", {})->Start(Background(), "op", {});
  EXPECT_FALSE(span->IsRecording());
  EXPECT_FALSE(span->SpanContext().IsValid());
}

}  // namespace
}  // namespace ambrel::componenttest
