// A next consumer for tests that accepts every batch and does nothing.
#ifndef AMBREL_CONSUMER_CONSUMERTEST_NOP_H_
#define AMBREL_CONSUMER_CONSUMERTEST_NOP_H_

#include <memory>

#include "consumer/consumertest/consumer.h"

namespace ambrel::consumertest {

// Ignores its context and batch and returns no error. Stateless, so any
// number of tasks may use it at once.
class nopConsumer final : public nonMutatingConsumer {
 public:
  Error ConsumeMetrics(const Context& ctx, pdata::Metrics md) override;
  Error ConsumeTraces(const Context& ctx, pdata::Traces td) override;
  Error ConsumeLogs(const Context& ctx, pdata::Logs ld) override;
};

// The one shared no-op consumer: every call gives the same instance.
std::shared_ptr<Consumer> NewNop();

}  // namespace ambrel::consumertest

#endif  // AMBREL_CONSUMER_CONSUMERTEST_NOP_H_
