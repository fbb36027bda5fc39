/*
 * Checks that a factory reports its type, makes a new default configuration on every call, and
 * sends a request for metrics to the creator set last. The second test walks a table of option
 * lists: each case builds a factory, asks it for all three signals and compares what the creator
 * recorded with what was passed in. The creators append to one shared vector, which each case
 * empties first.
 */
#include "receiver/receiverhelper/factory.h"

#include <gtest/gtest.h>

#include "component/componenterror/componenterror.h"
#include "component/componenttest/nop.h"
#include "consumer/consumertest/nop.h"

namespace ambrel::receiverhelper {
namespace {

// Does nothing and reports no error; the tests only look at whether a pointer to one came back.
class FakeReceiver final : public component::Receiver {
 public:
  Error Shutdown(const Context&) override { return Error(); }
  Error Start(const Context&, component::Host*) override { return Error(); }
};

// What a metrics creator was called with.
struct Call {
  int creator = 0;
  // Stays null until a creator records a call, so the test checks it before reading through it.
  const int* ctx_value = nullptr;
  std::string command;
  // Kept as a pointer so that the test can compare identity rather than content.
  std::shared_ptr<config::Receiver> cfg;
  std::shared_ptr<consumer::Metrics> next;
};

// The test stores a value under this key and the creator reads it back, which shows that the
// context arrived.
const ContextKey<int> kKey{"factory_test"};

std::shared_ptr<config::Receiver> NewConfig() {
  return std::make_shared<config::ReceiverSettings>(config::NewComponentID("fake"));
}

TEST(FactoryTest, TypeAndDefaultConfig) {
  auto f = NewFactory("fake", NewConfig);
  EXPECT_EQ(f->Type(), "fake");
  std::shared_ptr<config::Receiver> a = f->CreateDefaultConfig(), b = f->CreateDefaultConfig();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b) << "a new record on every call";
  EXPECT_EQ(a->ID().String(), "fake");
  // Calling an empty `std::function` would throw `std::bad_function_call`; the factory has to give
  // null instead.
  EXPECT_EQ(NewFactory("fake", nullptr)->CreateDefaultConfig(), nullptr);
}

TEST(FactoryTest, CreatorsBySignal) {
  std::vector<Call> calls;
  const Error creator_err = errors::New("creator failed");
  // Makes a creator tagged `n`, so that a record tells which of several creators ran. The tag is
  // captured by value because the parameter ends with this call; the vector and the error outlive
  // every factory built here.
  auto creator = [&](int n) -> CreateMetricsReceiver {
    return [&calls, &creator_err, n](const Context& ctx, component::ReceiverCreateSettings set,
                                     std::shared_ptr<config::Receiver> cfg,
                                     std::shared_ptr<consumer::Metrics> next)
               -> Result<std::shared_ptr<component::MetricsReceiver>> {
      calls.push_back(Call{n, ctx.Value(kKey), set.BuildInfo.Command, cfg, next});
      // Creator 2 returns a receiver and an error together, so a factory that dropped either one
      // would be noticed.
      return {std::make_shared<FakeReceiver>(), n == 2 ? creator_err : Error()};
    };
  };
  struct Case {
    const char* name;
    std::vector<FactoryOption> options;
    int want_creator;  // 0: metrics not supported
    std::shared_ptr<consumer::Metrics> next;
  };
  const Case cases[] = {
      {"no options", {}, 0, consumertest::NewNop()},
      {"metrics", {WithMetrics(creator(1))}, 1, consumertest::NewNop()},
      {"the later option wins", {WithMetrics(creator(1)), WithMetrics(creator(2))}, 2, nullptr},
      {"an empty creator", {WithMetrics(creator(1)), WithMetrics(nullptr)}, 0, nullptr},
  };
  const Context ctx = Background().WithValue(kKey, 42);
  component::ReceiverCreateSettings set = componenttest::NewNopReceiverCreateSettings();
  set.BuildInfo.Command = "factory_test";
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Without this, the size check below would also count the calls of earlier cases.
    calls.clear();
    auto f = NewFactory("fake", NewConfig, tc.options);
    std::shared_ptr<config::Receiver> cfg = NewConfig();

    // No case sets a traces or logs creator, so both signals are refused whatever the metrics
    // options are.
    auto [traces, traces_err] = f->CreateTracesReceiver(ctx, set, cfg, nullptr);
    EXPECT_EQ(traces, nullptr);
    EXPECT_EQ(traces_err, componenterror::ErrDataTypeIsNotSupported());
    auto [logs, logs_err] = f->CreateLogsReceiver(ctx, set, cfg, nullptr);
    EXPECT_EQ(logs, nullptr);
    EXPECT_EQ(logs_err, componenterror::ErrDataTypeIsNotSupported());

    auto [metrics, metrics_err] = f->CreateMetricsReceiver(ctx, set, cfg, tc.next);
    if (tc.want_creator == 0) {
      EXPECT_EQ(metrics, nullptr);
      EXPECT_EQ(metrics_err, componenterror::ErrDataTypeIsNotSupported());
      EXPECT_TRUE(calls.empty());
      continue;
    }
    EXPECT_NE(metrics, nullptr) << "the creator's receiver comes back with its error";
    EXPECT_EQ(metrics_err, tc.want_creator == 2 ? creator_err : Error()) << "returned unwrapped";
    // Exactly one call, and a fatal check, since the lines below index the first record.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].creator, tc.want_creator);
    ASSERT_NE(calls[0].ctx_value, nullptr);
    EXPECT_EQ(*calls[0].ctx_value, 42);
    EXPECT_EQ(calls[0].command, "factory_test");
    EXPECT_EQ(calls[0].cfg, cfg) << "the record itself, not a copy";
    EXPECT_EQ(calls[0].next, tc.next) << "also a missing one: the creator refuses it";
  }
}

}  // namespace
}  // namespace ambrel::receiverhelper
