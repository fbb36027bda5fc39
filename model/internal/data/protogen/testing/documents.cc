/*
 * Produces JSON text for metrics, traces and logs in two ways. The three full documents are joined
 * once from literals around one shared attribute list and handed out as views of static strings.
 * The nested ones take two steps: NestedValue writes an attribute value of a chosen shape and
 * depth, and MetricsWithValue, TracesWithValue or LogsWithValue sets that text into a minimal
 * document. The wrappers add levels of their own, so a caller subtracts the matching depth
 * constant from the total depth it wants before asking for the value.
 */
#include "model/internal/data/protogen/testing/documents.h"

#include <string>

namespace ambrel::protogen::testing {

namespace {

// Attributes with a value of every kind, nested maps and arrays included.
constexpr const char* kEveryValueKind =
    R"([{"key":"s","value":{"stringValue":"text \u00e9\n"}},)"
    R"({"key":"b","value":{"boolValue":true}},)"
    R"({"key":"i","value":{"intValue":"-9223372036854775808"}},)"
    R"({"key":"d","value":{"doubleValue":2.5e-300}},)"
    R"({"key":"bytes","value":{"bytes_value":"AAEC/w=="}},)"
    R"({"key":"a","value":{"arrayValue":{"values":[{"intValue":7},{"stringValue":"x"},)"
    R"({"arrayValue":{"values":[{"boolValue":false}]}},{}]}}},)"
    R"({"key":"m","value":{"kvlistValue":{"values":[{"key":"inner","value":{"doubleValue":-1}},)"
    R"({"key":"empty","value":{}},{"key":"","value":{"kvlist_value":{}}}]}}}])";

}  // namespace

// Several numbers sit at the limit of their type, such as 4294967295 for a 32-bit count and
// 18446744073709551615 for a 64-bit time. 64-bit integers come quoted, since a JSON number read as
// a double is exact only up to 2^53, and also bare, as in the exemplar time 6. NaN and both
// infinities appear as strings. The last resource ends in a metric with a name and no data.
std::string_view FullMetricsDocument() {
  // The string is static because the function returns a view of it, which would dangle if the
  // string were local. It is built on the first call and reused later. The first literal is turned
  // into a std::string so that + joins text, since two character pointers cannot be added.
  static const std::string doc =
      std::string(R"({"resourceMetrics":[{)"
                  R"("resource":{"attributes":)") +
      kEveryValueKind +
      R"(,"droppedAttributesCount":4294967295},)"
      R"("instrumentationLibraryMetrics":[{)"
      R"("instrumentationLibrary":{"name":"lib","version":"1.2"},)"
      R"("metrics":[)"
      R"({"name":"g","description":"a gauge","unit":"1","gauge":{"dataPoints":[)"
      R"({"attributes":[{"key":"k","value":{"stringValue":"v"}}],)"
      R"("startTimeUnixNano":"1","timeUnixNano":"18446744073709551615","asInt":"-3",)"
      R"("exemplars":[{"filteredAttributes":[{"key":"f","value":{"intValue":"1"}}],)"
      R"("timeUnixNano":"5","asDouble":0.25,"spanId":"0102030405060708",)"
      R"("traceId":"0102030405060708090a0b0c0d0e0f10"},)"
      R"({"time_unix_nano":6,"as_int":"-9223372036854775807"}],"flags":1},)"
      R"({"timeUnixNano":"7","asDouble":"NaN"}]}},)"
      R"({"name":"s","sum":{"dataPoints":[{"asDouble":"-Infinity","flags":4294967295}],)"
      R"("aggregationTemporality":"AGGREGATION_TEMPORALITY_CUMULATIVE","isMonotonic":true}},)"
      R"({"name":"h","histogram":{"dataPoints":[{"attributes":[{"key":"h","value":{"boolValue":true}}],)"
      R"("startTimeUnixNano":"2","timeUnixNano":"3","count":"300","sum":1e300,)"
      R"("bucketCounts":["0","1","18446744073709551615"],"explicitBounds":[-0.5,1,"Infinity"],)"
      R"("exemplars":[{"asInt":"9","traceId":"ffffffffffffffffffffffffffffffff"}],"flags":1}],)"
      R"("aggregationTemporality":1}},)"
      R"({"name":"e","unit":"ms","exponentialHistogram":{"dataPoints":[{)"
      R"("attributes":[{"key":"e","value":{"doubleValue":3}}],"startTimeUnixNano":"4",)"
      R"("timeUnixNano":"5","count":"6","sum":7.5,"scale":-3,"zeroCount":"8",)"
      R"("positive":{"offset":-2,"bucketCounts":["1","200","70000"]},)"
      R"("negative":{"offset":2147483647,"bucket_counts":["18446744073709551615"]},)"
      R"("flags":1,"exemplars":[{"asDouble":1.5,"spanId":"a1a2a3a4a5a6a7a8"}]}],)"
      R"("aggregation_temporality":"AGGREGATION_TEMPORALITY_DELTA"}},)"
      R"({"name":"q","description":"a summary","summary":{"data_points":[{)"
      R"("attributes":[{"key":"q","value":{"stringValue":""}}],"startTimeUnixNano":"9",)"
      R"("timeUnixNano":"10","count":"11","sum":-12.5,)"
      R"("quantileValues":[{"quantile":0.5,"value":1},{"quantile":0.99,"value":"NaN"},{}],)"
      R"("flags":1}]}}],)"
      R"("schemaUrl":"https://example.com/library"}],)"
      R"("schema_url":"https://example.com/resource"},)"
      R"({"resource":{},"instrumentationLibraryMetrics":[{"metrics":[{"name":"bare"}]}]}]})";
  return doc;
}

// The first span names its kind and status code, and the second gives them as the numbers 5 and 1.
// An empty object follows the filled event, so a list element without fields is covered too.
std::string_view FullTracesDocument() {
  static const std::string doc =
      std::string(R"({"resourceSpans":[{)"
                  R"("resource":{"attributes":)") +
      kEveryValueKind +
      R"(,"droppedAttributesCount":3},)"
      R"("instrumentationLibrarySpans":[{)"
      R"("instrumentationLibrary":{"name":"tracer","version":"0.1"},)"
      R"("spans":[{"traceId":"0102030405060708090a0b0c0d0e0f10","spanId":"1112131415161718",)"
      R"("traceState":"a=b,c=d","parentSpanId":"2122232425262728","name":"operation",)"
      R"("kind":"SPAN_KIND_CLIENT","startTimeUnixNano":"1000","endTimeUnixNano":"18446744073709551615",)"
      R"("attributes":[{"key":"span","value":{"intValue":"42"}}],"droppedAttributesCount":1,)"
      R"("events":[{"timeUnixNano":"1001","name":"event",)"
      R"("attributes":[{"key":"ev","value":{"boolValue":false}}],"droppedAttributesCount":2},{}],)"
      R"("droppedEventsCount":3,)"
      R"("links":[{"traceId":"f1f2f3f4f5f6f7f8f9fafbfcfdfeff00","spanId":"3132333435363738",)"
      R"("traceState":"x=y","attributes":[{"key":"link","value":{"doubleValue":0.5}}],)"
      R"("droppedAttributesCount":4294967295}],)"
      R"("droppedLinksCount":5,"status":{"message":"failed","code":"STATUS_CODE_ERROR"}},)"
      R"({"name":"second","kind":5,"status":{"code":1}}],)"
      R"("schemaUrl":"https://example.com/tracer"}],)"
      R"("schemaUrl":"https://example.com/resource"}]})";
  return doc;
}

// The two records split the cases: the first has a key/value list as its body, a named severity
// and flags at the 32-bit maximum, the second a string body, a numeric severity under its schema
// name and no identifiers.
std::string_view FullLogsDocument() {
  static const std::string doc =
      std::string(R"({"resourceLogs":[{)"
                  R"("resource":{"attributes":)") +
      kEveryValueKind +
      R"(,"droppedAttributesCount":7},)"
      R"("instrumentationLibraryLogs":[{)"
      R"("instrumentationLibrary":{"name":"logger","version":"2"},)"
      R"("logRecords":[{"timeUnixNano":"18446744073709551615","severityNumber":"SEVERITY_NUMBER_WARN",)"
      R"("severityText":"WARN","name":"record",)"
      R"("body":{"kvlistValue":{"values":[{"key":"msg","value":{"stringValue":"hello"}}]}},)"
      R"("attributes":[{"key":"log","value":{"bytesValue":"aGk="}}],"droppedAttributesCount":8,)"
      R"("flags":4294967295,"traceId":"0102030405060708090a0b0c0d0e0f10",)"
      R"("spanId":"0102030405060708"},)"
      R"({"severity_number":24,"body":{"stringValue":"plain"},"flags":255}],)"
      R"("schemaUrl":"https://example.com/logger"}],)"
      R"("schemaUrl":"https://example.com/resource"}]})";
  return doc;
}

const char* NestingName(Nesting n) {
  // Without a default label, a compiler that checks enumeration switches can warn when a new
  // Nesting has no name here. The empty string after the switch is reached only by a value outside
  // the enumeration.
  switch (n) {
    case Nesting::kArrays:
      return "arrays";
    case Nesting::kLists:
      return "key/value lists";
    case Nesting::kKeyWithoutValue:
      return "an entry without a value at the bottom";
  }
  return "";
}

// The opening text grows at its end and the closing text at its front, so the brackets pair up in
// reverse order around the leaf. The lambdas capture levels by reference and take off what they
// add, which is what ends the loops below.
std::string NestedValue(int levels, Nesting n) {
  std::string open;
  std::string close;
  const auto array = [&] {
    open += R"({"arrayValue":{"values":[)";
    close.insert(0, "]}}");
    levels -= 2;
  };
  const auto list = [&] {
    open += R"({"kvlistValue":{"values":[{"key":"k","value":)";
    close.insert(0, "}]}}");
    levels -= 3;
  };
  std::string leaf = R"({"intValue":"7"})";
  switch (n) {
    case Nesting::kArrays:
      while (levels >= 2) array();
      // An odd count leaves one level over, filled by an empty array record: 5 gives two arrays
      // around this leaf.
      if (levels == 1) leaf = R"({"arrayValue":{}})";
      break;
    case Nesting::kLists:
      while (levels >= 3) list();
      // Lists use three levels each, so one or two can be left: 7 ends in an empty list record, 8
      // in an array record with one null element.
      if (levels == 1) leaf = R"({"kvlistValue":{}})";
      if (levels == 2) leaf = R"({"arrayValue":{"values":[null]}})";
      break;
    // The leaf takes three levels itself, so the loop works on the excess over three. An odd
    // excess takes a list first and an even one an array: 8 goes to 5 by a list, then to 3 by an
    // array.
    case Nesting::kKeyWithoutValue:
      while (levels > 3) (levels - 3) % 2 == 0 ? array() : list();
      // The list lies one level down, its entry two, and the value that the entry does not name
      // three.
      leaf = R"({"kvlistValue":{"values":[{"key":"k"}]}})";
      break;
  }
  return open + leaf + close;
}

std::string MetricsWithValue(std::string_view value) {
  // The value is pasted in without escaping, so it must be one complete JSON value. The path is
  // document 0, resource metrics 1, resource 2, attribute entry 3, value 4; kMetricsValueDepth has
  // to follow any change to it.
  return R"({"resourceMetrics":[{"resource":{"attributes":[{"key":"k","value":)" +
         std::string(value) + "}]}}]}";
}

std::string TracesWithValue(std::string_view value) {
  // The path here is resource spans 1, library spans 2, span 3, event 4, attribute entry 5, value
  // 6. The closing text mirrors these brackets, so both ends change together.
  return R"({"resourceSpans":[{"instrumentationLibrarySpans":[{"spans":[{"events":[)"
         R"({"attributes":[{"key":"k","value":)" +
         std::string(value) + "}]}]}]}]}]}";
}

std::string LogsWithValue(std::string_view value) {
  // A body is an attribute value itself, with no key/value entry around it, so it lies directly
  // below the log record at 3.
  return R"({"resourceLogs":[{"instrumentationLibraryLogs":[{"logRecords":[{"body":)" +
         std::string(value) + "}]}]}]}";
}

}  // namespace ambrel::protogen::testing
