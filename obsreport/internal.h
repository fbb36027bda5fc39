// What the receiver and scraper reports share.
#ifndef AMBREL_OBSREPORT_INTERNAL_H_
#define AMBREL_OBSREPORT_INTERNAL_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "component/settings.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"
#include "platform/stats/measure.h"
#include "platform/stats/tag.h"
#include "trace/trace.h"

namespace ambrel::obsreport::internal {

// The tracer `name` of the settings' provider, which must be set.
std::shared_ptr<trace::Tracer> TracerOf(const component::ReceiverCreateSettings& set,
                                        std::string_view name);

// `ctx` with the tag changes applied; `ctx` itself when the stats layer refuses
// one of them.
Context WithTags(const Context& ctx, std::span<const stats::Mutator> mutators);

// One count that an operation reports: as a measurement and as a span attribute.
struct Count {
  const stats::Int64Measure& measure;
  std::string_view key;
  int64_t value;
};

// Ends the operation of the span in `ctx`: records both counts in one call
// with `ctx`'s tags unless the process-wide level is `LevelNone`; on a span
// that records, sets "format" and the two counts and, with an error, the error
// status; then ends the span.
void endOp(const Context& ctx, std::string_view format, const Error& err, Count first,
           Count second);

}  // namespace ambrel::obsreport::internal

#endif  // AMBREL_OBSREPORT_INTERNAL_H_
