/*
 * Keeps one record per opened span in a single list on the provider, guarded by the provider's
 * mutex. A tracer's Start appends the record and returns a span that holds only the record's
 * index, and the span's later calls edit that record in place. Tracers and spans share ownership
 * of the provider, so the list lives as long as any of them. Spans and SpanNamed return copies,
 * which later span calls do not change.
 */
#include "internal/tracetest/recorder.h"

#include "trace/context.h"

namespace ambrel::tracetest {
namespace {

// Writes n big-endian into the last eight bytes of the ID, so 258 ends in the bytes 1, 2. ID must
// have at least eight bytes.
template <class ID>
ID IDOf(uint64_t n) {
  ID id;
  for (size_t i = 0; i < 8; ++i)
    id.bytes[id.bytes.size() - 1 - i] = static_cast<uint8_t>(n >> (8 * i));
  return id;
}

}  // namespace

class RecordingTracerProvider::RecordingSpan final : public trace::Span {
 public:
  RecordingSpan(std::shared_ptr<RecordingTracerProvider> provider, size_t index,
                trace::SpanContext sc)
      : provider_(std::move(provider)), index_(index), sc_(std::move(sc)) {}

  void AddEvent(std::string_view, std::span<const trace::EventOption>) override {}
  void End(std::span<const trace::SpanEndOption>) override {
    // Passes after_end so that repeated calls still count: two calls leave ends at 2.
    Update([](SpanRecord& r) { ++r.ends; }, /*after_end=*/true);
  }
  bool IsRecording() const override {
    std::lock_guard lock(provider_->mu_);
    return provider_->spans_[index_].ends == 0;
  }
  void RecordError(const Error&, std::span<const trace::EventOption>) override {}
  void SetAttributes(std::span<const attribute::KeyValue> kv) override {
    // Appends without merging, so a key set twice appears twice.
    Update([&](SpanRecord& r) { r.attributes.insert(r.attributes.end(), kv.begin(), kv.end()); });
  }
  void SetName(std::string_view name) override {
    Update([&](SpanRecord& r) { r.name = std::string(name); });
  }
  void SetStatus(codes::Code code, std::string_view description) override {
    Update([&](SpanRecord& r) {
      r.status_code = code;
      r.status_description = std::string(description);
    });
  }
  trace::SpanContext SpanContext() const override { return sc_; }
  std::shared_ptr<trace::TracerProvider> TracerProvider() const override { return provider_; }

 private:
  // Runs f on the record under the lock, or skips it once the span has ended. f must not lock mu_
  // again, as the mutex is not recursive.
  template <class F>
  void Update(F&& f, bool after_end = false) {
    std::lock_guard lock(provider_->mu_);
    SpanRecord& r = provider_->spans_[index_];
    if (r.ends == 0 || after_end) f(r);
  }

  std::shared_ptr<RecordingTracerProvider> provider_;
  // Stays valid while spans_ grows because records are only appended; a reference could dangle
  // after a reallocation.
  size_t index_;
  trace::SpanContext sc_;
};

class RecordingTracerProvider::RecordingTracer final : public trace::Tracer {
 public:
  RecordingTracer(std::shared_ptr<RecordingTracerProvider> provider, std::string name)
      : provider_(std::move(provider)), name_(std::move(name)) {}

  std::pair<Context, std::shared_ptr<trace::Span>> Start(
      const Context& ctx, std::string_view name,
      std::span<const trace::SpanStartOption> options) const override {
    trace::SpanConfig config;
    for (const trace::SpanStartOption& o : options) {
      if (o.applySpanStart) o.applySpanStart(config);
    }
    SpanRecord r;
    r.name = std::string(name);
    r.tracer = name_;
    r.links = config.Links();
    r.attributes = config.Attributes();
    // With NewRoot the parent stays all zero, which makes the span start a new trace below.
    if (!config.NewRoot()) r.parent = trace::SpanContextFromContext(ctx);

    RecordingTracerProvider& p = *provider_;
    size_t index;
    {
      // Numbering and appending share one lock, so list order matches span ID order.
      std::lock_guard lock(p.mu_);
      trace::TraceID trace_id =
          r.parent.IsValid() ? r.parent.TraceID() : IDOf<trace::TraceID>(++p.last_trace_);
      r.span_context = trace::SpanContext()
                           .WithTraceID(trace_id)
                           .WithSpanID(IDOf<trace::SpanID>(++p.last_span_))
                           .WithTraceFlags(trace::FlagsSampled);
      index = p.spans_.size();
      p.spans_.push_back(r);
    }
    auto s = std::make_shared<RecordingSpan>(provider_, index, r.span_context);
    return {trace::ContextWithSpan(ctx, s), s};
  }

 private:
  std::shared_ptr<RecordingTracerProvider> provider_;
  std::string name_;
};

std::shared_ptr<trace::Tracer> RecordingTracerProvider::Tracer(
    std::string_view name, std::span<const trace::TracerOption>) const {
  // Needs a provider owned by a shared_ptr; otherwise shared_from_this throws. The cast lets spans
  // modify the records.
  auto self = std::const_pointer_cast<RecordingTracerProvider>(shared_from_this());
  return std::make_shared<RecordingTracer>(std::move(self), std::string(name));
}

std::vector<SpanRecord> RecordingTracerProvider::Spans() const {
  std::lock_guard lock(mu_);
  return spans_;
}

std::optional<SpanRecord> RecordingTracerProvider::SpanNamed(std::string_view name) const {
  std::lock_guard lock(mu_);
  for (const SpanRecord& r : spans_) {
    // Compares the current name, so a span renamed by SetName is found only under its new one.
    if (r.name == name) return r;
  }
  return std::nullopt;
}

std::shared_ptr<RecordingTracerProvider> NewRecordingTracerProvider() {
  return std::make_shared<RecordingTracerProvider>();
}

}  // namespace ambrel::tracetest
