// The tracing contracts: tracer providers, tracers and spans, the options of
// their operations and the configuration records that options fill.
//
//   std::shared_ptr<trace::Tracer> tracer = provider->Tracer("scraper", {});
//   auto [ctx2, span] = tracer->Start(ctx, "scraper/MetricsScraped", {});
//   if (span->IsRecording()) {
//     const attribute::KeyValue attrs[] = {attribute::Int64("points", n)};
//     span->SetAttributes(attrs);
//   }
//   span->End({});
//
// Every implementation is safe to use from any thread.
#ifndef AMBREL_TRACE_TRACE_H_
#define AMBREL_TRACE_TRACE_H_

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "attribute/key.h"
#include "codes/codes.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"
#include "trace/ids.h"
#include "trace/spancontext.h"

namespace ambrel::trace {

class Span;
class Tracer;
class TracerProvider;
struct SpanStartOption;

// A span that a new span is linked to, with attributes of the link.
struct Link {
  trace::SpanContext SpanContext;
  std::vector<attribute::KeyValue> Attributes;
};

// What a tracer is asked for with.
class TracerConfig {
 public:
  const std::string& InstrumentationVersion() const noexcept { return instrumentationVersion_; }
  const std::string& SchemaURL() const noexcept { return schemaURL_; }

 private:
  std::string instrumentationVersion_;
  std::string schemaURL_;
};

// What a span is started or ended with.
class SpanConfig {
 public:
  const std::vector<attribute::KeyValue>& Attributes() const noexcept { return attributes_; }
  std::chrono::system_clock::time_point Timestamp() const noexcept { return timestamp_; }
  const std::vector<Link>& Links() const noexcept { return links_; }
  bool NewRoot() const noexcept { return newRoot_; }
  trace::SpanKind SpanKind() const noexcept { return spanKind_; }
  bool StackTrace() const noexcept { return stackTrace_; }

 private:
  friend SpanStartOption WithLinks(std::vector<Link> links);

  std::vector<attribute::KeyValue> attributes_;
  std::chrono::system_clock::time_point timestamp_{};
  std::vector<Link> links_;
  bool newRoot_ = false;
  trace::SpanKind spanKind_ = SpanKindUnspecified;
  bool stackTrace_ = false;
};

// What an event is added with.
class EventConfig {
 public:
  const std::vector<attribute::KeyValue>& Attributes() const noexcept { return attributes_; }
  std::chrono::system_clock::time_point Timestamp() const noexcept { return timestamp_; }
  bool StackTrace() const noexcept { return stackTrace_; }

 private:
  std::vector<attribute::KeyValue> attributes_;
  std::chrono::system_clock::time_point timestamp_{};
  bool stackTrace_ = false;
};

// Options: each changes the configuration record of one operation. An option
// whose function is empty changes nothing.
struct TracerOption {
  std::function<void(TracerConfig&)> apply;
};
struct SpanStartOption {
  std::function<void(SpanConfig&)> applySpanStart;
};
struct SpanEndOption {
  std::function<void(SpanConfig&)> applySpanEnd;
};
struct EventOption {
  std::function<void(EventConfig&)> applyEvent;
};

// A start option that appends `links`, in order, behind the links the
// configuration already has.
SpanStartOption WithLinks(std::vector<Link> links);

// The source of tracers, one per instrumentation library name.
class TracerProvider {
 public:
  virtual ~TracerProvider() = default;
  virtual std::shared_ptr<trace::Tracer> Tracer(std::string_view name,
                                                std::span<const TracerOption> options) const = 0;
};

// Opens spans.
class Tracer {
 public:
  virtual ~Tracer() = default;
  // Opens a span named `name` and gives it with a child of `ctx` that holds it
  // (see ContextWithSpan). Never fails: the span is always usable.
  virtual std::pair<Context, std::shared_ptr<Span>> Start(
      const Context& ctx, std::string_view name,
      std::span<const SpanStartOption> options) const = 0;
};

// One operation being traced. What is set on a span that does not record
// (IsRecording false) is dropped.
class Span {
 public:
  virtual ~Span() = default;
  virtual void AddEvent(std::string_view name, std::span<const EventOption> options) = 0;
  virtual void End(std::span<const SpanEndOption> options) = 0;
  virtual bool IsRecording() const = 0;
  virtual void RecordError(const Error& err, std::span<const EventOption> options) = 0;
  virtual void SetAttributes(std::span<const attribute::KeyValue> kv) = 0;
  virtual void SetName(std::string_view name) = 0;
  virtual void SetStatus(codes::Code code, std::string_view description) = 0;
  virtual trace::SpanContext SpanContext() const = 0;
  virtual std::shared_ptr<trace::TracerProvider> TracerProvider() const = 0;
};

}  // namespace ambrel::trace

#endif  // AMBREL_TRACE_TRACE_H_
