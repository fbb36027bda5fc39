/*
 * Drives Start and Shutdown first with empty functions, then with lambdas that add what they
 * receive to one counter and return known errors.
 */
#include "component/componenthelper/componenthelper.h"

#include <gtest/gtest.h>

namespace ambrel::componenthelper {
namespace {

// Only its address matters: the test compares the pointer and calls none of these methods.
class StubHost final : public component::Host {
 public:
  std::unordered_map<config::Type, ExportersByID> GetExporters() const override { return {}; }
  std::unordered_map<config::ComponentID, std::shared_ptr<component::Extension>> GetExtensions()
      const override {
    return {};
  }
  std::shared_ptr<component::Factory> GetFactory(component::Kind,
                                                 const config::Type&) const override {
    return nullptr;
  }
  void ReportFatalError(const Error&) override {}
};

TEST(ComponentHelperTest, EmptyFunctionsSucceed) {
  EXPECT_FALSE(Start(StartFunc(), Background(), nullptr));
  EXPECT_FALSE(Shutdown(ShutdownFunc(), Background()));
}

TEST(ComponentHelperTest, GivenFunctionsGetTheirArgumentsAndReturnTheirError) {
  const Error start_err = errors::New("start"), shutdown_err = errors::New("shutdown");
  static const ContextKey<int> kKey{"componenthelper_test"};
  const Context ctx = Background().WithValue(kKey, 7);
  StubHost stub;
  component::Host* host = &stub;

  int seen = 0;
  StartFunc start = [&](const Context& c, component::Host* h) {
    seen += *c.Value(kKey) + (h == host ? 1 : 0);
    return start_err;
  };
  ShutdownFunc shutdown = [&](const Context& c) {
    seen += *c.Value(kKey);
    return shutdown_err;
  };
  // Errors compare by identity, so a wrapped or rebuilt error with the same text would fail here.
  EXPECT_EQ(Start(start, ctx, host), start_err);
  EXPECT_EQ(Shutdown(shutdown, ctx), shutdown_err);
  // Start adds 7 from the context plus 1 for the matching host, and Shutdown adds 7: 8 + 7 = 15. A
  // wrong host would give 14.
  EXPECT_EQ(seen, 15);
}

}  // namespace
}  // namespace ambrel::componenthelper
