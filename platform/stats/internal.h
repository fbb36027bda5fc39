// What the parts of the stats layer share among themselves.
#ifndef AMBREL_PLATFORM_STATS_INTERNAL_H_
#define AMBREL_PLATFORM_STATS_INTERNAL_H_

#include "platform/context/context.h"
#include "platform/stats/tag.h"

namespace ambrel::stats::internal {

// The tag map that `ctx` carries, owned by the context chain; null when none.
const TagMap* TagMapOf(const Context& ctx);

}  // namespace ambrel::stats::internal

#endif  // AMBREL_PLATFORM_STATS_INTERNAL_H_
