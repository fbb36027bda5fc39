/*
 * Feeds JSON documents held as text to the metrics, trace and log readers and checks both the
 * handles that come back and the error messages. Three shared documents supply the well-formed
 * input; the failing ones are short and written in the tests, some built by small lambdas. A check
 * usually starts at the returned root, walks down through the slices to one record and compares
 * its fields with the literal in the document, so positions and counts in the tests depend on the
 * order of entries there. Reads that should succeed assert on the error first, because the handles
 * below need a record behind the root.
 */
#include "model/awire/json_unmarshaler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "model/pdata/logs.h"
#include "model/pdata/metric.h"
#include "model/pdata/traces.h"
#include "platform/json/validate.h"

namespace ambrel::awire {
namespace {

// One resource, one library, and metrics of several kinds.
constexpr std::string_view kScrape = R"({"resourceMetrics":[{
  "resource":{"attributes":[{"key":"postgresql.database.name","value":{"stringValue":"vorn"}}]},
  "instrumentationLibraryMetrics":[{"instrumentationLibrary":{"name":"ambreld/postgresql"},"metrics":[
    {"name":"postgresql.backends","sum":{"aggregationTemporality":"AGGREGATION_TEMPORALITY_CUMULATIVE",
      "dataPoints":[{"asInt":"3","timeUnixNano":"1640995200000000000"}]}},
    {"name":"postgresql.rows","gauge":{"dataPoints":[{"asInt":1},{"asInt":2}]}},
    {"name":"postgresql.none"}
  ]}]}]})";

// Covers the path from document to typed point: root, resource, library, metric, data point.
TEST(JSONUnmarshalerTest, ReadsABatch) {
  const auto reader = NewJSONMetricsUnmarshaler();
  auto [md, err] = reader->UnmarshalMetrics(kScrape);
  ASSERT_EQ(err, Error()) << err.message();
  // Fatal on failure, since the calls below go through this record.
  ASSERT_NE(md.orig, nullptr);
  EXPECT_EQ(md.ResourceMetrics().Len(), 1);
  EXPECT_EQ(md.MetricCount(), 3);
  // One point from the sum, two from the gauge and none from the metric without data: 1 + 2 + 0 =
  // 3.
  EXPECT_EQ(md.DataPointCount(), 3);
  const pdata::Metric sum =
      md.ResourceMetrics().At(0).InstrumentationLibraryMetrics().At(0).Metrics().At(0);
  EXPECT_EQ(sum.Name(), "postgresql.backends");
  EXPECT_EQ(sum.DataType(), pdata::MetricDataTypeSum);
  // The document has this integer in quotes ("3"), while the gauge's points are bare numbers; both
  // forms are accepted.
  EXPECT_EQ(sum.Sum().DataPoints().At(0).IntVal(), 3);
  // The root owns the record that was read.
  EXPECT_EQ(pdata::MetricsFromInternalRep(md.InternalRep()), md);
}

// Two kinds of failure: no input at all, and well-formed JSON with a key the schema lacks.
TEST(JSONUnmarshalerTest, FailureGivesARootWithoutRecordAndTheDecodersError) {
  const auto reader = NewJSONMetricsUnmarshaler();
  auto [empty, eof] = reader->UnmarshalMetrics(std::string_view());
  EXPECT_EQ(eof, json::ErrEOF());
  EXPECT_EQ(empty.orig, nullptr);
  auto [bad, err] = reader->UnmarshalMetrics(R"({"resourceMetrics":[{"bogus":1}]})");
  // The message names the record that holds the unknown key, here one level below the top.
  EXPECT_EQ(err.message(), R"(unknown field "bogus" in v1.ResourceMetrics)");
  // The valid part read before the error isn't handed out: the root equals a default-made one.
  EXPECT_EQ(bad, pdata::Metrics());
}

// Null entries and record members read as empty records, so every handle and
// count works on the batch.
TEST(JSONUnmarshalerTest, NullsGiveRecordsTheHandlesCanUse) {
  // The reader is a temporary that is gone after this statement; the batch stays usable because
  // its root holds the record itself.
  auto [md, err] = NewJSONMetricsUnmarshaler()->UnmarshalMetrics(R"({"resourceMetrics":[null,
      {"instrumentationLibraryMetrics":[null,{"metrics":[null,{"gauge":null},{"sum":{"dataPoints":[null]}}]}]}]})");
  ASSERT_EQ(err, Error()) << err.message();
  // The null metric counts as well: null, gauge and sum make 3.
  EXPECT_EQ(md.MetricCount(), 3);
  // The single point is the null entry in the sum's dataPoints; the null gauge adds none.
  EXPECT_EQ(md.DataPointCount(), 1);
  // A null keeps its place in the array, so the filled entries sit at index 1 on both levels.
  const auto metrics = md.ResourceMetrics().At(1).InstrumentationLibraryMetrics().At(1).Metrics();
  EXPECT_EQ(metrics.At(0).DataType(), pdata::MetricDataTypeNone);
  // A null member still selects the kind: the metric is a gauge with no points, unlike the null
  // metric before it, which has no kind.
  EXPECT_EQ(metrics.At(1).DataType(), pdata::MetricDataTypeGauge);
  EXPECT_EQ(metrics.At(1).Gauge().DataPoints().Len(), 0);
  // Copying has to cope with the records made from nulls too, and keeps their count.
  EXPECT_EQ(md.Clone().DataPointCount(), 1);
}

// Spans under the JSON names and the schema names, enumerations by name and
// by number (also outside the table), identifiers in either case or empty.
constexpr std::string_view kTraces = R"({"resourceSpans":[{
  "resource":{"attributes":[{"key":"host","value":{"stringValue":"db1"}}],"droppedAttributesCount":2},
  "schemaUrl":"https://resource",
  "instrumentationLibrarySpans":[{"instrumentationLibrary":{"name":"ambreld/postgresql","version":"1"},
    "spans":[
      {"traceId":"0102030405060708090a0b0c0d0e0f10","spanId":"A1A2A3A4A5A6A7A8","parentSpanId":"",
       "traceState":"k=v","name":"scrape","kind":"SPAN_KIND_CLIENT",
       "startTimeUnixNano":"1640995200000000001","endTimeUnixNano":1640995200000000002,
       "attributes":[{"key":"db","value":{"stringValue":"orders"}}],"droppedAttributesCount":1,
       "events":[{"timeUnixNano":"5","name":"sent","droppedAttributesCount":4}],"droppedEventsCount":2,
       "links":[{"traceId":"","spanId":"0000000000000009","traceState":"a=b"}],"droppedLinksCount":3,
       "status":{"code":"STATUS_CODE_ERROR","message":"timeout"}},
      {"trace_id":"","span_id":"","parent_span_id":"0102030405060708","kind":2,"status":{"code":1}},
      {"kind":9,"status":{"code":-1}}
    ]}]}]})";

// The first span fills nearly all fields, the second uses schema names and numeric enumerations,
// and the third holds numbers without a name.
TEST(JSONUnmarshalerTest, ReadsATraceDocument) {
  auto [td, err] = newJSONUnmarshaler()->UnmarshalTraces(kTraces);
  ASSERT_EQ(err, Error()) << err.message();
  EXPECT_EQ(td.SpanCount(), 3);
  const pdata::ResourceSpans rs = td.ResourceSpans().At(0);
  EXPECT_EQ(rs.Resource().Attributes().Get("host").first.StringVal(), "db1");
  EXPECT_EQ(rs.orig->Resource.DroppedAttributesCount, 2u);
  EXPECT_EQ(rs.SchemaUrl(), "https://resource");
  const pdata::InstrumentationLibrarySpans ils = rs.InstrumentationLibrarySpans().At(0);
  EXPECT_EQ(ils.InstrumentationLibrary().Name(), "ambreld/postgresql");
  EXPECT_EQ(ils.InstrumentationLibrary().Version(), "1");

  const pdata::Span s = ils.Spans().At(0);
  EXPECT_EQ(s.TraceID().HexString(), "0102030405060708090a0b0c0d0e0f10");
  // Upper-case digits in the document come back in lower case, so the text form isn't kept.
  EXPECT_EQ(s.SpanID().HexString(), "a1a2a3a4a5a6a7a8");
  EXPECT_TRUE(s.ParentSpanID().IsEmpty());
  EXPECT_EQ(s.TraceState(), "k=v");
  EXPECT_EQ(s.Name(), "scrape");
  EXPECT_EQ(s.Kind(), pdata::SpanKindClient);
  // These values need exact 64-bit integers. A double near 1.64e18 moves in steps of 256, so the
  // endings 1 and 2 would both become 0. The start time is quoted and the end time bare, which
  // covers both forms.
  EXPECT_EQ(static_cast<uint64_t>(s.StartTimestamp()), 1640995200000000001u);
  EXPECT_EQ(static_cast<uint64_t>(s.EndTimestamp()), 1640995200000000002u);
  EXPECT_EQ(s.Attributes().Get("db").first.StringVal(), "orders");
  EXPECT_EQ(s.DroppedAttributesCount(), 1u);
  // Checked fatally, because At(0) below needs an element.
  ASSERT_EQ(s.Events().Len(), 1);
  EXPECT_EQ(s.Events().At(0).Name(), "sent");
  EXPECT_EQ(static_cast<uint64_t>(s.Events().At(0).Timestamp()), 5u);
  EXPECT_EQ(s.Events().At(0).DroppedAttributesCount(), 4u);
  EXPECT_EQ(s.DroppedEventsCount(), 2u);
  ASSERT_EQ(s.Links().Len(), 1);
  EXPECT_TRUE(s.Links().At(0).TraceID().IsEmpty());
  EXPECT_EQ(s.Links().At(0).SpanID().HexString(), "0000000000000009");
  EXPECT_EQ(s.Links().At(0).TraceState(), "a=b");
  EXPECT_EQ(s.DroppedLinksCount(), 3u);
  EXPECT_EQ(s.Status().Code(), pdata::StatusCodeError);
  EXPECT_EQ(s.Status().Message(), "timeout");

  const pdata::Span by_schema_names = ils.Spans().At(1);
  EXPECT_EQ(by_schema_names.ParentSpanID().HexString(), "0102030405060708");
  // The document gives kind 2 and status code 1 as numbers, which must match the named constants.
  EXPECT_EQ(by_schema_names.Kind(), pdata::SpanKindServer);
  EXPECT_EQ(by_schema_names.Status().Code(), pdata::StatusCodeOk);
  const pdata::Span outside = ils.Spans().At(2);
  // A number without a name is kept as read instead of being rejected, and its text form is the
  // number itself. The status code shows the same for a negative value.
  EXPECT_EQ(outside.Kind(), 9);
  EXPECT_EQ(String(outside.Kind()), "9");
  EXPECT_EQ(outside.Status().Code(), -1);

  EXPECT_EQ(pdata::TracesFromInternalRep(td.InternalRep()), td);
  // Dereferencing both sides compares the contents of the records; the pointers themselves would
  // differ in a copy.
  EXPECT_EQ(*td.Clone().ResourceSpans().At(0).InstrumentationLibrarySpans().At(0).orig, *ils.orig);
}

// Log records under both spellings of their list, logRecords and log_records, with severity given
// by name, by a number that has a name, and by 30. The null is the third entry of the first
// library.
constexpr std::string_view kLogs = R"({"resourceLogs":[{"resource":{},
  "instrumentationLibraryLogs":[{"instrumentationLibrary":{"name":"lib"},"schemaUrl":"https://library",
    "logRecords":[
      {"timeUnixNano":"1640995200000000000","severityNumber":"SEVERITY_NUMBER_WARN","severityText":"warning",
       "name":"slow","body":{"kvlistValue":{"values":[{"key":"ms","value":{"intValue":"3000"}}]}},
       "attributes":[{"key":"db","value":{"stringValue":"orders"}}],"droppedAttributesCount":1,
       "flags":4294967295,"traceId":"0102030405060708090A0B0C0D0E0F10","spanId":"0102030405060708"},
      {"severity_number":21,"severity_text":"fatal","body":{"stringValue":"down"}},
      null
    ]},
    {"log_records":[{"severityNumber":30}]}]}]})";

TEST(JSONUnmarshalerTest, ReadsALogDocument) {
  auto [ld, err] = newJSONUnmarshaler()->UnmarshalLogs(kLogs);
  ASSERT_EQ(err, Error()) << err.message();
  // Three records in the first library, the null included, and one in the second.
  EXPECT_EQ(ld.LogRecordCount(), 4);
  const pdata::InstrumentationLibraryLogsSlice libraries =
      ld.ResourceLogs().At(0).InstrumentationLibraryLogs();
  EXPECT_EQ(libraries.At(0).InstrumentationLibrary().Name(), "lib");
  EXPECT_EQ(libraries.At(0).SchemaUrl(), "https://library");

  const pdata::LogRecord r = libraries.At(0).LogRecords().At(0);
  EXPECT_EQ(static_cast<uint64_t>(r.Timestamp()), 1640995200000000000u);
  EXPECT_EQ(r.SeverityNumber(), pdata::SeverityNumberWARN);
  EXPECT_EQ(r.SeverityText(), "warning");
  EXPECT_EQ(r.Name(), "slow");
  // The body must be a map before MapVal is used on it.
  ASSERT_EQ(r.Body().Type(), pdata::AttributeValueTypeMap);
  EXPECT_EQ(r.Body().MapVal().Get("ms").first.IntVal(), 3000);
  EXPECT_EQ(r.Attributes().Get("db").first.StringVal(), "orders");
  EXPECT_EQ(r.DroppedAttributesCount(), 1u);
  // 4294967295 is 2^32 - 1, the largest value an unsigned 32-bit field can hold.
  EXPECT_EQ(r.Flags(), 4294967295u);
  EXPECT_EQ(r.TraceID().HexString(), "0102030405060708090a0b0c0d0e0f10");
  EXPECT_EQ(r.SpanID().HexString(), "0102030405060708");

  // Logs() reaches the same list as LogRecords(): index 1 is the document's second record.
  const pdata::LogRecord fatal = libraries.At(0).Logs().At(1);
  EXPECT_EQ(fatal.SeverityNumber(), pdata::SeverityNumberFATAL);
  EXPECT_EQ(fatal.SeverityText(), "fatal");
  EXPECT_EQ(fatal.Body().StringVal(), "down");
  EXPECT_EQ(libraries.At(0).LogRecords().At(2).Name(), "");  // null: an empty record
  EXPECT_EQ(libraries.At(1).LogRecords().At(0).SeverityNumber(), 30);
}

// Each case pins the whole error message, so a change of wording in the decoder shows up here.
TEST(JSONUnmarshalerTest, TraceAndLogFailures) {
  // A document with one span or one log record holding these members.
  const auto span = [](std::string_view members) {
    // The prefix leaves seven brackets open, from the document down to the span, and the suffix
    // closes them in reverse. The log builder below has the same shape.
    return R"({"resourceSpans":[{"instrumentationLibrarySpans":[{"spans":[{)" +
           std::string(members) + "}]}]}]}";
  };
  const auto log = [](std::string_view members) {
    return R"({"resourceLogs":[{"instrumentationLibraryLogs":[{"logRecords":[{)" +
           std::string(members) + "}]}]}]}";
  };
  struct Case {
    const char* name;
    // Chooses the reader: true for a log document, false for a trace document.
    bool logs;
    // Owns its text, because the builders return temporaries that a view would outlive.
    std::string doc;
    std::string want;
  };
  // Keys match by exact case. A quoted enumeration value is looked up as a name, so "2" fails
  // where a bare 2 is accepted, and only the full schema name works for a severity. Identifiers
  // must have their full length: 4 digits are too few for a trace and 18 too many for a span. Null
  // fails in the same way, although an empty string reads as an empty identifier.
  const Case cases[] = {
      {"capitalised top-level key", false, R"({"ResourceSpans":[]})",
       R"(unknown field "ResourceSpans" in v1.TracesData)"},
      {"unknown span field", false, span(R"("name":"s","bogus":1)"),
       R"(unknown field "bogus" in v1.Span)"},
      {"a key the status does not define", false, span(R"("status":{"deprecatedCode":1})"),
       R"(unknown field "deprecatedCode" in v1.Status)"},
      {"kind by a quoted number", false, span(R"("kind":"2")"),
       R"(unknown value "2" for enum ambrel.proto.trace.v1.Span_SpanKind)"},
      {"short trace identifier", false, span(R"("traceId":"0102")"), "invalid length for ID"},
      {"null span identifier", false, span(R"("spanId":null)"), "invalid length for ID"},
      {"unknown log record field", true, log(R"("Name":"x")"),
       R"(unknown field "Name" in v1.LogRecord)"},
      {"severity by short name", true, log(R"("severityNumber":"WARN")"),
       R"(unknown value "WARN" for enum ambrel.proto.logs.v1.SeverityNumber)"},
      {"long span identifier", true, log(R"("spanId":"010203040506070809")"),
       "invalid length for ID"},
  };
  // Shared by all cases, so a failed read must leave nothing behind that alters the next one.
  const auto reader = newJSONUnmarshaler();
  // The error of a failed read, whose root must hold no record.
  const auto failure = [](auto result) {
    EXPECT_EQ(result.value.orig, nullptr);
    return result.err;
  };
  for (const Case& c : cases) {
    const Error err =
        c.logs ? failure(reader->UnmarshalLogs(c.doc)) : failure(reader->UnmarshalTraces(c.doc));
    EXPECT_EQ(err.message(), c.want) << c.name;
  }

  // An empty input fails; null and {} give empty batches.
  EXPECT_EQ(reader->UnmarshalTraces(std::string_view()).err, json::ErrEOF());
  // White space alone counts as no input.
  EXPECT_EQ(reader->UnmarshalLogs(std::string_view(" ")).err, json::ErrEOF());
  EXPECT_EQ(reader->UnmarshalTraces("null").value.SpanCount(), 0);
  EXPECT_EQ(reader->UnmarshalLogs("{}").value.ResourceLogs().Len(), 0);
}

// Four threads each read the same document 50 times through one reader, with 3 points a read: 50 *
// 3 = 150.
TEST(JSONUnmarshalerTest, OneReaderServesSeveralThreads) {
  const auto reader = NewJSONMetricsUnmarshaler();
  // Sized before the threads start and never resized, so the references they hold stay valid.
  std::vector<int64_t> counts(4);
  {
    // The inner scope ends before the counts are compared: destroying the threads joins them, and
    // without that the comparison would race with their writes.
    std::vector<std::jthread> threads;
    for (auto& count : counts) {
      // The captured count refers to the vector's element, not to a loop copy, so each thread adds
      // to its own total and no lock is needed.
      threads.emplace_back([&reader, &count] {
        for (int i = 0; i < 50; ++i)
          count += reader->UnmarshalMetrics(kScrape).value.DataPointCount();
      });
    }
  }
  for (const int64_t count : counts) EXPECT_EQ(count, 150);
}

}  // namespace
}  // namespace ambrel::awire
