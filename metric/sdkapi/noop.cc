/*
 * Provides one shared do-nothing instrument of each form, with the common answers in a template
 * base so that both forms give the same ones.
 */
#include "metric/sdkapi/noop.h"

namespace ambrel::sdkapi {

namespace {

// The two operations that both no-op instruments share.
template <class Impl>
class noopInstrument : public Impl {
 public:
  sdkapi::Descriptor Descriptor() const override { return {}; }
  std::shared_ptr<void> Implementation() const override { return nullptr; }
};

class noopSyncInstrument final : public noopInstrument<SyncImpl> {
 public:
  void RecordOne(const Context&, number::Number, std::span<const attribute::KeyValue>) override {}
};

class noopAsyncInstrument final : public noopInstrument<AsyncImpl> {};

}  // namespace

const std::shared_ptr<SyncImpl>& NewNoopSyncInstrument() {
  // Made on the first call, which C++ guarantees happens once even with several threads; the
  // returned reference is to this static, not to a temporary.
  static const std::shared_ptr<SyncImpl> instrument = std::make_shared<noopSyncInstrument>();
  return instrument;
}

const std::shared_ptr<AsyncImpl>& NewNoopAsyncInstrument() {
  static const std::shared_ptr<AsyncImpl> instrument = std::make_shared<noopAsyncInstrument>();
  return instrument;
}

}  // namespace ambrel::sdkapi
