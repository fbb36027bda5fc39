// The next consumers of a pipeline: what a receiver hands its batches of
// metrics, traces and logs to.
#ifndef AMBREL_CONSUMER_CONSUMER_H_
#define AMBREL_CONSUMER_CONSUMER_H_

#include "platform/context/context.h"
#include "platform/errors/error.h"

namespace ambrel::pdata {
class Metrics;
class Traces;
class Logs;
}  // namespace ambrel::pdata

namespace ambrel::consumer {

// What a consumer declares about itself.
struct Capabilities {
  // Whether the consumer changes the batches that it is handed.
  bool MutatesData = false;
};

// Takes batches of metrics. A consumer may be called from several tasks.
class Metrics {
 public:
  virtual ~Metrics() = default;
  virtual consumer::Capabilities Capabilities() const = 0;
  virtual Error ConsumeMetrics(const Context& ctx, pdata::Metrics md) = 0;
};

// Takes batches of spans.
class Traces {
 public:
  virtual ~Traces() = default;
  virtual consumer::Capabilities Capabilities() const = 0;
  virtual Error ConsumeTraces(const Context& ctx, pdata::Traces td) = 0;
};

// Takes batches of log records.
class Logs {
 public:
  virtual ~Logs() = default;
  virtual consumer::Capabilities Capabilities() const = 0;
  virtual Error ConsumeLogs(const Context& ctx, pdata::Logs ld) = 0;
};

}  // namespace ambrel::consumer

#endif  // AMBREL_CONSUMER_CONSUMER_H_
