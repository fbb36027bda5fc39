/*
 * Builds a receiver factory by letting option functions fill its private creator slots, then hands
 * it out as a component::ReceiverFactory. NewFactory constructs the object, runs the options on it
 * and returns it. From then on, a request for a receiver passes the slot of its signal to the
 * shared Create template, which calls the stored function or, if the slot is empty, returns the
 * unsupported-type error.
 */
#include "receiver/receiverhelper/factory.h"

#include "component/componenterror/componenterror.h"

namespace ambrel::receiverhelper {

// The one implementation of `component::ReceiverFactory`. Options write its
// fields during `NewFactory`; afterwards it does not change.
class factory final : public component::ReceiverFactory {
 public:
  factory(config::Type cfgType, receiverhelper::CreateDefaultConfig createDefaultConfig)
      : cfgType_(std::move(cfgType)), createDefaultConfig_(std::move(createDefaultConfig)) {}

  std::shared_ptr<config::Receiver> CreateDefaultConfig() const override {
    // Calling an empty std::function throws std::bad_function_call, so the slot is tested first.
    return createDefaultConfig_ ? createDefaultConfig_() : nullptr;
  }

  Result<std::shared_ptr<component::LogsReceiver>> CreateLogsReceiver(
      const Context& ctx, component::ReceiverCreateSettings set,
      std::shared_ptr<config::Receiver> cfg,
      std::shared_ptr<consumer::Logs> nextConsumer) const override {
    return Create(createLogsReceiver_, ctx, std::move(set), std::move(cfg),
                  std::move(nextConsumer));
  }

  Result<std::shared_ptr<component::MetricsReceiver>> CreateMetricsReceiver(
      const Context& ctx, component::ReceiverCreateSettings set,
      std::shared_ptr<config::Receiver> cfg,
      std::shared_ptr<consumer::Metrics> nextConsumer) const override {
    return Create(createMetricsReceiver_, ctx, std::move(set), std::move(cfg),
                  std::move(nextConsumer));
  }

  Result<std::shared_ptr<component::TracesReceiver>> CreateTracesReceiver(
      const Context& ctx, component::ReceiverCreateSettings set,
      std::shared_ptr<config::Receiver> cfg,
      std::shared_ptr<consumer::Traces> nextConsumer) const override {
    return Create(createTracesReceiver_, ctx, std::move(set), std::move(cfg),
                  std::move(nextConsumer));
  }

  config::Type Type() const override { return cfgType_; }

 private:
  // The slots are private and have no setters, so the option needs friendship to write its one.
  friend FactoryOption WithMetrics(receiverhelper::CreateMetricsReceiver);

  // The return type comes from the creator's own signature, which lets one body serve all three
  // signals; the error converts to whichever Result that is.
  template <class Creator, class Consumer>
  static typename Creator::result_type Create(const Creator& creator, const Context& ctx,
                                              component::ReceiverCreateSettings set,
                                              std::shared_ptr<config::Receiver> cfg,
                                              std::shared_ptr<Consumer> nextConsumer) {
    if (!creator) return componenterror::ErrDataTypeIsNotSupported();
    return creator(ctx, std::move(set), std::move(cfg), std::move(nextConsumer));
  }

  config::Type cfgType_;
  receiverhelper::CreateDefaultConfig createDefaultConfig_;
  // An empty slot is what marks a signal as unsupported; there is no separate flag.
  receiverhelper::CreateTracesReceiver createTracesReceiver_;
  receiverhelper::CreateMetricsReceiver createMetricsReceiver_;
  receiverhelper::CreateLogsReceiver createLogsReceiver_;
};

FactoryOption WithMetrics(CreateMetricsReceiver createMetricsReceiver) {
  // The option owns its creator and copies it out on each use, so the same option can be applied
  // to several factories.
  return [create = std::move(createMetricsReceiver)](factory& f) {
    f.createMetricsReceiver_ = create;
  };
}

std::shared_ptr<component::ReceiverFactory> NewFactory(config::Type cfgType,
                                                       CreateDefaultConfig createDefaultConfig,
                                                       std::vector<FactoryOption> options) {
  auto f = std::make_shared<factory>(std::move(cfgType), std::move(createDefaultConfig));
  for (const FactoryOption& option : options) {
    // An empty option is skipped, since calling it would throw.
    if (option) option(*f);
  }
  return f;
}

}  // namespace ambrel::receiverhelper
