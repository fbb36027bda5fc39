#include "consumer/consumertest/nop.h"

#include "model/pdata/metrics.h"

namespace ambrel::consumertest {

Error nopConsumer::ConsumeMetrics(const Context&, pdata::Metrics) { return Error(); }

std::shared_ptr<Consumer> NewNop() {
  static const std::shared_ptr<Consumer> nopInstance = std::make_shared<nopConsumer>();
  return nopInstance;
}

}  // namespace ambrel::consumertest
