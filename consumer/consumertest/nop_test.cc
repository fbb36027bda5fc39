/*
 * Checks that the no-op consumer is one shared instance, declares no mutation and accepts batches
 * of all three signals.
 */
#include "consumer/consumertest/nop.h"

#include <gtest/gtest.h>

#include "model/pdata/logs.h"
#include "model/pdata/metrics.h"
#include "model/pdata/traces.h"

namespace ambrel::consumertest {
namespace {

TEST(NopConsumerTest, OneInstanceThatTakesEverything) {
  std::shared_ptr<Consumer> nop = NewNop();
  ASSERT_NE(nop, nullptr);
  EXPECT_EQ(nop, NewNop());
  EXPECT_FALSE(nop->Capabilities().MutatesData);

  // One metric under one library of one resource, so that MetricCount() starts at 1.
  pdata::Metrics filled = pdata::NewMetrics();
  filled.ResourceMetrics()
      .AppendEmpty()
      .InstrumentationLibraryMetrics()
      .AppendEmpty()
      .Metrics()
      .AppendEmpty();
  EXPECT_FALSE(nop->ConsumeMetrics(Background(), pdata::NewMetrics()));
  // Passed as an lvalue, so the test still holds the batch and can count its metrics afterwards.
  EXPECT_FALSE(nop->ConsumeMetrics(Background(), filled));
  EXPECT_EQ(filled.MetricCount(), 1) << "the batch is left as it was";
  EXPECT_FALSE(nop->ConsumeTraces(Background(), pdata::NewTraces()));
  EXPECT_FALSE(nop->ConsumeLogs(Background(), pdata::NewLogs()));
}

}  // namespace
}  // namespace ambrel::consumertest
