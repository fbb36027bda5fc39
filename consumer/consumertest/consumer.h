// The contract of a test consumer that takes every signal.
#ifndef AMBREL_CONSUMER_CONSUMERTEST_CONSUMER_H_
#define AMBREL_CONSUMER_CONSUMERTEST_CONSUMER_H_

#include "consumer/consumer.h"

namespace ambrel::consumertest {

// A next consumer for tests. It takes metrics; the consumer contracts of
// traces and logs join once their batch types exist.
class Consumer : public consumer::Metrics {};

// A consumer that does not change the batches it is handed.
class nonMutatingConsumer : public Consumer {
 public:
  consumer::Capabilities Capabilities() const override { return {.MutatesData = false}; }
};

}  // namespace ambrel::consumertest

#endif  // AMBREL_CONSUMER_CONSUMERTEST_CONSUMER_H_
