// Assembles a receiver factory from a type, a default-configuration function
// and one creator per supported signal.
//
//   std::shared_ptr<component::ReceiverFactory> f = receiverhelper::NewFactory(
//       "postgresql", createDefaultConfig, {receiverhelper::WithMetrics(createMetricsReceiver)});
#ifndef AMBREL_RECEIVER_RECEIVERHELPER_FACTORY_H_
#define AMBREL_RECEIVER_RECEIVERHELPER_FACTORY_H_

#include <functional>
#include <memory>
#include <vector>

#include "component/receiver.h"

namespace ambrel::receiverhelper {

// Makes a new default configuration record.
using CreateDefaultConfig = std::function<std::shared_ptr<config::Receiver>()>;

// Creators of the receivers of one signal. The factory hands them its four
// arguments unchanged, a null next consumer included.
using CreateTracesReceiver = std::function<Result<std::shared_ptr<component::TracesReceiver>>(
    const Context& ctx, component::ReceiverCreateSettings set,
    std::shared_ptr<config::Receiver> cfg, std::shared_ptr<consumer::Traces> nextConsumer)>;
using CreateMetricsReceiver = std::function<Result<std::shared_ptr<component::MetricsReceiver>>(
    const Context& ctx, component::ReceiverCreateSettings set,
    std::shared_ptr<config::Receiver> cfg, std::shared_ptr<consumer::Metrics> nextConsumer)>;
using CreateLogsReceiver = std::function<Result<std::shared_ptr<component::LogsReceiver>>(
    const Context& ctx, component::ReceiverCreateSettings set,
    std::shared_ptr<config::Receiver> cfg, std::shared_ptr<consumer::Logs> nextConsumer)>;

class factory;

// Changes a factory under construction.
using FactoryOption = std::function<void(factory&)>;

// Makes the factory's metrics receivers with `createMetricsReceiver`.
FactoryOption WithMetrics(CreateMetricsReceiver createMetricsReceiver);

// A factory of type `cfgType` whose default configuration comes from
// `createDefaultConfig`, with `options` applied in order (a later option
// replaces what an earlier one set). Asking it for a signal without a creator
// gives no receiver and `componenterror::ErrDataTypeIsNotSupported()` itself;
// a creator's results are returned unchanged. Without a default-configuration
// function, `CreateDefaultConfig` gives null.
std::shared_ptr<component::ReceiverFactory> NewFactory(config::Type cfgType,
                                                       CreateDefaultConfig createDefaultConfig,
                                                       std::vector<FactoryOption> options = {});

}  // namespace ambrel::receiverhelper

#endif  // AMBREL_RECEIVER_RECEIVERHELPER_FACTORY_H_
