/*
 * Drives the receiver through its factory, as a host program would: it takes a default
 * configuration, changes it and asks for a receiver. The tests cover the defaults, the errors on
 * creation with their order of precedence, and the refusal of data types other than metrics. No
 * receiver is started, so no server is contacted.
 */
#include "receiver/postgresqlreceiver/factory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "component/componenterror/componenterror.h"
#include "component/componenttest/nop.h"
#include "consumer/consumertest/nop.h"
#include "receiver/postgresqlreceiver/config.h"

namespace ambrel::postgresqlreceiver {
namespace {

using namespace std::chrono_literals;

TEST(FactoryTest, MakesDefaultConfigurationsOfItsType) {
  std::shared_ptr<component::ReceiverFactory> factory = NewFactory();
  EXPECT_EQ(factory->Type(), "postgresql");
  std::shared_ptr<config::Receiver> first = factory->CreateDefaultConfig();
  // Null if the record is of another type; the assertion below then stops the test before it is
  // dereferenced.
  auto cfg = std::dynamic_pointer_cast<Config>(first);
  ASSERT_NE(cfg, nullptr);
  EXPECT_EQ(cfg->ID().String(), "postgresql");
  EXPECT_EQ(cfg->CollectionInterval, 10s);
  EXPECT_EQ(cfg->Endpoint, "localhost:5432");
  // Compares addresses, not contents. `first` is still alive, so a new record cannot happen to
  // reuse its address.
  EXPECT_NE(factory->CreateDefaultConfig(), first) << "a new record at every call";
}

// Each case pairs a change of the configuration with the presence of a consumer. The case that
// lacks both a consumer and an interval fixes the order: the consumer is checked first.
TEST(FactoryTest, CreatesMetricsReceiversOnlyFromItsOwnConfigurationAndAConsumer) {
  // A record other than the receiver's own.
  class OtherConfig : public config::ReceiverSettings {};
  struct Case {
    std::string desc;
    // Takes the pointer by reference, so that a case can swap in a different record as well as
    // edit the default one.
    std::function<void(std::shared_ptr<config::Receiver>&)> modify;
    bool with_consumer;
    std::string error;  // empty: a receiver
  };
  // The cast is unchecked: it holds for records from `CreateDefaultConfig`, but not for an
  // `OtherConfig`.
  auto as_config = [](std::shared_ptr<config::Receiver>& cfg) -> Config& {
    return static_cast<Config&>(*cfg);
  };
  const Case cases[] = {
      {"default configuration without a login", [](auto&) {}, true, ""},
      {"everything off but the identity, the interval and the login",
       [](std::shared_ptr<config::Receiver>& cfg) {
         // Built directly, not by the factory, so the factory's defaults are missing and each
         // needed setting is given by hand.
         auto bare = std::make_shared<Config>();
         // Assigns just the controller part of the record, which carries the identity; the rest of
         // `Config` is untouched.
         static_cast<scraperhelper::ScraperControllerSettings&>(*bare) =
             scraperhelper::ScraperControllerSettings(config::NewComponentID("postgresql"));
         // Creation fails on an interval that is not positive, so even this bare record needs one.
         bare->CollectionInterval = 10s;
         bare->Username = "vorn";
         bare->Password = "zolk";
         cfg = bare;
       },
       true, ""},
      {"no consumer", [](auto&) {}, false, "nil nextConsumer"},
      {"no consumer and no interval",
       [&](std::shared_ptr<config::Receiver>& cfg) { as_config(cfg).CollectionInterval = 0s; },
       false, "nil nextConsumer"},
      {"zero interval",
       [&](std::shared_ptr<config::Receiver>& cfg) { as_config(cfg).CollectionInterval = 0s; },
       true, "collection_interval must be a positive duration"},
      {"negative interval",
       [&](std::shared_ptr<config::Receiver>& cfg) { as_config(cfg).CollectionInterval = -1s; },
       true, "collection_interval must be a positive duration"},
      {"another kind of configuration",
       [](std::shared_ptr<config::Receiver>& cfg) { cfg = std::make_shared<OtherConfig>(); }, true,
       "postgresql receiver: the configuration is not a postgresql Config"},
  };
  std::shared_ptr<component::ReceiverFactory> factory = NewFactory();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    // A new record per case, so one case's change cannot reach the next.
    std::shared_ptr<config::Receiver> cfg = factory->CreateDefaultConfig();
    c.modify(cfg);
    auto [receiver, err] =
        factory->CreateMetricsReceiver(Background(), componenttest::NewNopReceiverCreateSettings(),
                                       cfg, c.with_consumer ? consumertest::NewNop() : nullptr);
    EXPECT_EQ(err.message(), c.error);
    // Exactly one of the two is given: a receiver or an error.
    EXPECT_EQ(receiver == nullptr, !c.error.empty());
    if (c.error == "nil nextConsumer") {
      // Callers may compare with the shared error value, so an equal message alone is not enough.
      EXPECT_EQ(err, componenterror::ErrNilNextConsumer());
    }
  }
}

// The null consumers are not what is reported: the unsupported data type is the error even without
// a consumer.
TEST(FactoryTest, RefusesTracesAndLogs) {
  std::shared_ptr<component::ReceiverFactory> factory = NewFactory();
  const component::ReceiverCreateSettings set = componenttest::NewNopReceiverCreateSettings();
  auto [traces, traces_err] =
      factory->CreateTracesReceiver(Background(), set, factory->CreateDefaultConfig(), nullptr);
  EXPECT_EQ(traces_err, componenterror::ErrDataTypeIsNotSupported());
  EXPECT_EQ(traces, nullptr);
  auto [logs, logs_err] =
      factory->CreateLogsReceiver(Background(), set, factory->CreateDefaultConfig(), nullptr);
  EXPECT_EQ(logs_err, componenterror::ErrDataTypeIsNotSupported());
  EXPECT_EQ(logs, nullptr);
}

}  // namespace
}  // namespace ambrel::postgresqlreceiver
