// The factory contract of receivers.
#ifndef AMBREL_COMPONENT_RECEIVER_H_
#define AMBREL_COMPONENT_RECEIVER_H_

#include <memory>

#include "component/component.h"
#include "component/settings.h"
#include "config/receiver.h"
#include "consumer/consumer.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"

namespace ambrel::component {

// Makes the default configuration and the receivers of one type. A receiver
// keeps the configuration record it is created with, shared with the caller.
class ReceiverFactory : public Factory {
 public:
  // A new default configuration record.
  virtual std::shared_ptr<config::Receiver> CreateDefaultConfig() const = 0;

  virtual Result<std::shared_ptr<LogsReceiver>> CreateLogsReceiver(
      const Context& ctx, ReceiverCreateSettings set, std::shared_ptr<config::Receiver> cfg,
      std::shared_ptr<consumer::Logs> nextConsumer) const = 0;
  virtual Result<std::shared_ptr<MetricsReceiver>> CreateMetricsReceiver(
      const Context& ctx, ReceiverCreateSettings set, std::shared_ptr<config::Receiver> cfg,
      std::shared_ptr<consumer::Metrics> nextConsumer) const = 0;
  virtual Result<std::shared_ptr<TracesReceiver>> CreateTracesReceiver(
      const Context& ctx, ReceiverCreateSettings set, std::shared_ptr<config::Receiver> cfg,
      std::shared_ptr<consumer::Traces> nextConsumer) const = 0;
};

}  // namespace ambrel::component

#endif  // AMBREL_COMPONENT_RECEIVER_H_
