// The observability report of a receiver: every receive operation becomes a
// span and two measurements (accepted and refused items), tagged with the
// receiver's identity and transport.
//
//   obsreport::Receiver obs = obsreport::NewReceiver({.ReceiverID = id, ...});
//   Context op_ctx = obs.StartMetricsOp(ctx);
//   Error err = next->ConsumeMetrics(op_ctx, md);
//   obs.EndMetricsOp(op_ctx, "", points, err);
#ifndef AMBREL_OBSREPORT_RECEIVER_H_
#define AMBREL_OBSREPORT_RECEIVER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "component/settings.h"
#include "config/componentid.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"
#include "platform/stats/measure.h"
#include "platform/stats/tag.h"
#include "trace/trace.h"

namespace ambrel::obsreport {

struct ReceiverSettings {
  config::ComponentID ReceiverID{};
  // How the data arrives; empty for a scraping receiver.
  std::string Transport{};
  // Whether each operation's span is a root of its own, linked to the
  // caller's span, instead of a child of it.
  bool LongLivedCtx = false;
  // Its tracer provider must be set.
  component::ReceiverCreateSettings ReceiverCreateSettings{};
};

// Immutable after construction, so any task may use it. Every start is paired
// with the end of the same signal, given the context that the start returned.
class Receiver {
 public:
  // A context with the receiver's tags and a new span for one operation.
  Context StartTracesOp(const Context& ctx) const;
  Context StartMetricsOp(const Context& ctx) const;
  Context StartLogsOp(const Context& ctx) const;

  // Records the items as accepted, or as refused when `err` is set, unless
  // the process-wide level is `LevelNone`; annotates the span when it records
  // and ends it.
  void EndTracesOp(const Context& ctx, std::string_view format, int64_t numReceivedSpans,
                   const Error& err) const;
  void EndMetricsOp(const Context& ctx, std::string_view format, int64_t numReceivedPoints,
                    const Error& err) const;
  void EndLogsOp(const Context& ctx, std::string_view format, int64_t numReceivedLogRecords,
                 const Error& err) const;

 private:
  friend Receiver NewReceiver(const ReceiverSettings& cfg);
  Receiver() = default;

  Context startOp(const Context& ctx, std::string_view operation_suffix) const;
  void endOp(const Context& ctx, std::string_view format, int64_t num_received_items,
             const Error& err, const stats::Int64Measure& accepted_measure,
             const stats::Int64Measure& refused_measure, std::string_view accepted_key,
             std::string_view refused_key) const;

  std::string spanNamePrefix_;
  std::string transport_;
  bool longLivedCtx_ = false;
  std::vector<stats::Mutator> mutators_;
  std::shared_ptr<trace::Tracer> tracer_;
};

Receiver NewReceiver(const ReceiverSettings& cfg);

}  // namespace ambrel::obsreport

#endif  // AMBREL_OBSREPORT_RECEIVER_H_
