/*
 * Keeps one sink for the whole process and passes measurements to it. An atomic flag mirrors
 * whether a sink is set, so that recording without one never takes the mutex guarding the pointer.
 */
#include "platform/stats/record.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/stats/internal.h"

namespace ambrel::stats {
namespace {

struct Installed {
  std::atomic<bool> any{false};
  std::mutex mu;
  std::shared_ptr<Sink> sink;
};

Installed& TheSink() {
  static Installed* installed = new Installed();  // never destroyed: recording may outlive statics
  return *installed;
}

}  // namespace

std::shared_ptr<Sink> SetSink(std::shared_ptr<Sink> sink) {
  Installed& in = TheSink();
  std::lock_guard lock(in.mu);
  in.any.store(sink != nullptr, std::memory_order_release);
  // After the swap the parameter holds the previous sink, which goes back to the caller.
  std::swap(in.sink, sink);
  return sink;
}

void Record(const Context& ctx, std::span<const Measurement> measurements) {
  Installed& in = TheSink();
  if (!in.any.load(std::memory_order_acquire)) return;
  // The copy keeps the sink alive if SetSink replaces it meanwhile, and lets it be called with the
  // mutex released.
  std::shared_ptr<Sink> sink;
  {
    std::lock_guard lock(in.mu);
    sink = in.sink;
  }
  // The sink may have been removed between the flag check and the lock.
  if (sink == nullptr) return;
  bool all_valid = std::all_of(measurements.begin(), measurements.end(),
                               [](const Measurement& m) { return m.measure.Valid(); });
  const TagMap* tags = internal::TagMapOf(ctx);
  static const TagMap kNoTags;
  const TagMap& t = tags != nullptr ? *tags : kNoTags;
  // An all-valid list is passed on without copying. That includes an empty one, whereas a list of
  // only default handles never reaches the sink.
  if (all_valid) {
    sink->Record(t, measurements);
    return;
  }
  std::vector<Measurement> valid;
  std::copy_if(measurements.begin(), measurements.end(), std::back_inserter(valid),
               [](const Measurement& m) { return m.measure.Valid(); });
  if (!valid.empty()) sink->Record(t, valid);
}

}  // namespace ambrel::stats
