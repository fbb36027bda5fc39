// A tracer provider for tests whose spans record what they are given, since
// the no-op provider's spans record nothing.
//
//   auto provider = tracetest::NewRecordingTracerProvider();
//   ... code under test opens spans through `provider` ...
//   std::vector<tracetest::SpanRecord> spans = provider->Spans();
#ifndef AMBREL_INTERNAL_TRACETEST_RECORDER_H_
#define AMBREL_INTERNAL_TRACETEST_RECORDER_H_

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "trace/trace.h"

namespace ambrel::tracetest {

// What one span was opened and annotated with.
struct SpanRecord {
  std::string name;
  std::string tracer;  // the name the tracer was asked for with
  trace::SpanContext span_context;
  trace::SpanContext parent;  // all zero for a root span
  std::vector<trace::Link> links;
  std::vector<attribute::KeyValue> attributes;  // in the order they were set
  codes::Code status_code = codes::Unset;
  std::string status_description;
  int ends = 0;  // how often End was called
};

// The spans' identifiers count up from 1; a span without a valid parent
// starts a new trace. A span records until its first End.
class RecordingTracerProvider final : public trace::TracerProvider,
                                      public std::enable_shared_from_this<RecordingTracerProvider> {
 public:
  std::shared_ptr<trace::Tracer> Tracer(
      std::string_view name, std::span<const trace::TracerOption> options) const override;

  // Every span opened so far, in the order they were opened.
  std::vector<SpanRecord> Spans() const;
  // The first span named `name`, if any.
  std::optional<SpanRecord> SpanNamed(std::string_view name) const;

 private:
  class RecordingTracer;
  class RecordingSpan;

  mutable std::mutex mu_;
  std::vector<SpanRecord> spans_;
  uint64_t last_trace_ = 0, last_span_ = 0;
};

std::shared_ptr<RecordingTracerProvider> NewRecordingTracerProvider();

}  // namespace ambrel::tracetest

#endif  // AMBREL_INTERNAL_TRACETEST_RECORDER_H_
