// Recording measurements: the values go, with the tags of the context, to the
// installed sink. Without a sink, recording costs one atomic load.
#ifndef AMBREL_PLATFORM_STATS_RECORD_H_
#define AMBREL_PLATFORM_STATS_RECORD_H_

#include <initializer_list>
#include <memory>
#include <span>

#include "platform/context/context.h"
#include "platform/stats/measure.h"
#include "platform/stats/tag.h"

namespace ambrel::stats {

// Where recorded measurements go. Implementations must be safe to call from
// several threads.
class Sink {
 public:
  virtual ~Sink() = default;
  // One `Record` call: its measurements, in order, under one tag map.
  virtual void Record(const TagMap& tags, std::span<const Measurement> measurements) = 0;
};

// Installs `sink` (null: none) and returns the sink installed before.
std::shared_ptr<Sink> SetSink(std::shared_ptr<Sink> sink);

// Hands `measurements` with `ctx`'s tag map to the installed sink, if any.
// Measurements of the default measure handle are dropped.
void Record(const Context& ctx, std::span<const Measurement> measurements);
inline void Record(const Context& ctx, std::initializer_list<Measurement> measurements) {
  Record(ctx, std::span<const Measurement>(measurements.begin(), measurements.size()));
}

}  // namespace ambrel::stats

#endif  // AMBREL_PLATFORM_STATS_RECORD_H_
