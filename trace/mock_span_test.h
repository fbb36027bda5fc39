// A gmock span of another implementation, for the trace tests.
#ifndef AMBREL_TRACE_MOCK_SPAN_TEST_H_
#define AMBREL_TRACE_MOCK_SPAN_TEST_H_

#include <gmock/gmock.h>

#include "trace/trace.h"

namespace ambrel::trace {

// Stands in for a span from another tracing implementation, with each call under gmock's control.
// It does not derive from nonRecordingSpan, so noopTracer::Start replaces it with the no-op span.
// Wrapped in StrictMock, it also reveals code that calls a span it should only pass along.
class MockSpan : public Span {
 public:
  MOCK_METHOD(void, AddEvent, (std::string_view, std::span<const EventOption>), (override));
  MOCK_METHOD(void, End, (std::span<const SpanEndOption>), (override));
  MOCK_METHOD(bool, IsRecording, (), (const, override));
  MOCK_METHOD(void, RecordError, (const Error&, std::span<const EventOption>), (override));
  MOCK_METHOD(void, SetAttributes, (std::span<const attribute::KeyValue>), (override));
  MOCK_METHOD(void, SetName, (std::string_view), (override));
  MOCK_METHOD(void, SetStatus, (codes::Code, std::string_view), (override));
  MOCK_METHOD(trace::SpanContext, SpanContext, (), (const, override));
  MOCK_METHOD(std::shared_ptr<trace::TracerProvider>, TracerProvider, (), (const, override));
};

}  // namespace ambrel::trace

#endif  // AMBREL_TRACE_MOCK_SPAN_TEST_H_
