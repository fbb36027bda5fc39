/*
 * Drops each batch unread and answers with a default-constructed error, which means success.
 */
#include "consumer/consumertest/nop.h"

#include "model/pdata/logs.h"
#include "model/pdata/metrics.h"
#include "model/pdata/traces.h"

namespace ambrel::consumertest {

Error nopConsumer::ConsumeMetrics(const Context&, pdata::Metrics) { return Error(); }
Error nopConsumer::ConsumeTraces(const Context&, pdata::Traces) { return Error(); }
Error nopConsumer::ConsumeLogs(const Context&, pdata::Logs) { return Error(); }

std::shared_ptr<Consumer> NewNop() {
  // Built on the first call, thread-safely; this static pointer keeps the instance alive after
  // callers release theirs.
  static const std::shared_ptr<Consumer> nopInstance = std::make_shared<nopConsumer>();
  return nopInstance;
}

}  // namespace ambrel::consumertest
