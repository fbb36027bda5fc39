// The contract of a test consumer that takes every signal.
#ifndef AMBREL_CONSUMER_CONSUMERTEST_CONSUMER_H_
#define AMBREL_CONSUMER_CONSUMERTEST_CONSUMER_H_

#include "consumer/consumer.h"

namespace ambrel::consumertest {

// A next consumer for tests that takes every signal.
class Consumer : public consumer::Metrics, public consumer::Traces, public consumer::Logs {
 public:
  // One declaration for the three contracts.
  consumer::Capabilities Capabilities() const override = 0;
};

// A consumer that does not change the batches it is handed.
class nonMutatingConsumer : public Consumer {
 public:
  consumer::Capabilities Capabilities() const override { return {.MutatesData = false}; }
};

}  // namespace ambrel::consumertest

#endif  // AMBREL_CONSUMER_CONSUMERTEST_CONSUMER_H_
