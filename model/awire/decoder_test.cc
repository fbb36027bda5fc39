/*
 * Runs JSON documents through JSONDecoder and compares the record's text form, or the failure's
 * message, with what each case expects. Most tests build their input by wrapping a JSON fragment
 * in nested helpers (value in point, point in metric, metric in document), build the expected text
 * with the matching text helpers, and hand both to RunCases as a table. A small record defined
 * here covers field types that the metrics tables lack. What text cannot show, such as error
 * kinds, null against empty bytes, and the exact nesting bounds, is checked directly on the record
 * or the error. Tests share no mutable state, so they can run in any order.
 */
#include "model/awire/decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/trace/v1/trace.pb.h"
#include "model/internal/data/traceid.h"
#include "platform/json/validate.h"
#include "platform/protort/codec_reader.h"

namespace ambrel::awire {

// A record with the field types that the metrics schema does not use.
namespace probe {

// It has neither lists of records nor one-ofs, so reading it exercises just the plain value rules.
// Messages about its fields start with "Widths." and no version prefix, unlike those of the
// protocol's records, because that is the type name registered below.
struct Widths {
  PROTORT_RECORD(Widths);
  float F = 0;
  int32_t I32 = 0;
  uint32_t F32 = 0;
  int64_t S64 = 0;
  uint64_t U64 = 0;
  protort::Slice<uint8_t> Blob;
  data::TraceID Id;
};

// The return type is deduced from the tuple, so this definition has to stand before any code that
// calls the function, including code that builds tables from it at compile time.
constexpr auto Widths::ProtoFields() {
  using namespace protort::fields;
  // The order of the entries is the declaration order that decides which of several failing fields
  // is reported. The two names of each entry are equal, so this record cannot test the choice
  // between schema and JSON name; the metrics cases do that.
  return std::tuple{
      Scalar<kFloat>(&Widths::F, 1, "f", "f"),
      Scalar<kInt32>(&Widths::I32, 2, "i32", "i32"),
      Scalar<kFixed32>(&Widths::F32, 3, "f32", "f32"),
      Scalar<kSint64>(&Widths::S64, 4, "s64", "s64"),
      Scalar<kUint64>(&Widths::U64, 5, "u64", "u64"),
      Scalar<kBytes>(&Widths::Blob, 6, "blob", "blob"),
      Identifier(&Widths::Id, 7, "id", "id"),
  };
}

// The short type name is the one that the expected messages contain, as in "field Widths.f of type
// float"; the full name appears in none of them.
constexpr protort::RecordInfo kWidths =
    protort::MakeRecordInfo<Widths>({.full_name = "ambrel.probe.Widths", .type_name = "Widths"});
PROTORT_RECORD_IMPL(Widths, kWidths)

}  // namespace probe

namespace {

using proto::metrics::v1::MetricsData;

// A document with one metric `m` whose JSON object has the members `metric`.
std::string MetricDoc(std::string_view metric) {
  // The fragment follows a comma, so it must not be empty: the trailing comma would make the
  // document a syntax error. Since "name" is already given, a "name" in the fragment is a
  // duplicate key and replaces "m".
  return R"({"resourceMetrics":[{"instrumentationLibraryMetrics":[{"metrics":[{"name":"m",)" +
         std::string(metric) + "}]}]}]}";
}

// The text form of MetricDoc's batch with the metric's entries `metric`.
std::string MetricText(std::string_view metric) {
  // The text form has exactly one space between entries, and the comparison is by whole string. An
  // empty `metric` would leave two spaces before the closing brace and match nothing.
  return "resource_metrics { instrumentation_library_metrics { metrics { name: \"m\" " +
         std::string(metric) + " } } }";
}

// A document whose one metric is a gauge with one data point `point`.
std::string PointDoc(std::string_view point) {
  // The fragment sits alone between braces, so an empty one is fine here and gives the point `{}`.
  // With `"asInt":42` the metric becomes {"name":"m","gauge":{"dataPoints":[{"asInt":42}]}}.
  return MetricDoc(R"("gauge":{"dataPoints":[{)" + std::string(point) + "}]}");
}
// Takes an empty `point` as well, for cases whose point keeps no entry, such as a null under the
// one-of's name.
std::string PointText(std::string_view point) {
  // The opening part already ends in a space. An empty point therefore closes with "} }" to give
  // "data_points { } }", while a filled one needs a space of its own before the brace.
  return MetricText("gauge { data_points { " + std::string(point) +
                    (point.empty() ? "} }" : " } }"));
}

// A document whose one point has the attribute "k" with the value `value`.
std::string ValueDoc(std::string_view value) {
  // `value` is the inside of the AnyValue object, a member with its key, such as
  // `"boolValue":true`, and not a bare JSON value.
  return PointDoc(R"("attributes":[{"key":"k","value":{)" + std::string(value) + "}}]");
}
// Expects at least one entry in `value`; an empty one would leave a double space that the text
// form never has.
std::string ValueText(std::string_view value) {
  return PointText("attributes { key: \"k\" value { " + std::string(value) + " } }");
}

// One row of a table. The text of `error` selects the kind of check: empty means that the document
// must be read, anything else is the exact message of the failure, and `want` is then not looked
// at.
struct Case {
  std::string name;
  std::string doc;
  std::string want;  // the batch's text form, when `error` is empty
  std::string error = {};
};

// Reads each case's document as an R.
template <class R = MetricsData>
void RunCases(const std::vector<Case>& cases) {
  // Uses the non-fatal EXPECT checks, so one failing row does not hide the rows after it.
  for (const Case& c : cases) {
    // Rows share the same check lines, so the trace is what tells which row failed.
    SCOPED_TRACE(c.name + ": " + c.doc);
    // A new record for each row keeps anything left by a failed read out of the next comparison.
    R record;
    const Error err = JSONDecoder{}.Unmarshal(c.doc, record);
    if (c.error.empty()) {
      EXPECT_EQ(err, Error()) << err.message();
      // The text leaves out plain fields at their zero value but prints a one-of member that is
      // set, even to zero. So `"asInt":null` shows as "as_int: 0", while a float that underflows
      // to 0 in a plain field shows as nothing. A case that must tell a zero from an absent plain
      // field needs a check on the record itself.
      EXPECT_EQ(record.String(), c.want);
    } else {
      EXPECT_EQ(err.message(), c.error);
    }
  }
}

// Messages give an enumeration by its full name, although they shorten the record's name to the
// form "v1.Sum".
const std::string kEnum = "ambrel.proto.metrics.v1.AggregationTemporality";

// The first rows depend on two marks per field. Once the JSON name is read, TakeKey refuses the
// schema name, so a later `"resource_metrics":7` is skipped unread and raises no type error. Once
// any value was read, a second one starts from an emptied field: `[{},{}]` under the schema name,
// then one entry under the JSON name, gives one entry and not three.
TEST(DecoderTest, NamesAndKeys) {
  // Several spellings of the same document must give this one text.
  const std::string one = R"(resource_metrics { schema_url: "a" })";
  RunCases({
      {"schema name", R"({"resource_metrics":[{"schema_url":"a"}]})", one},
      {"JSON name", R"({"resourceMetrics":[{"schemaUrl":"a"}]})", one},
      {"JSON name wins after",
       R"({"resource_metrics":[{},{}],"resourceMetrics":[{"schemaUrl":"a"}]})", one},
      {"JSON name wins before",
       R"({"resourceMetrics":[{"schemaUrl":"a"}],"resource_metrics":[{},{}]})", one},
      {"the schema name's value is not read", R"({"resourceMetrics":[],"resource_metrics":7})", ""},
      {"duplicate: last wins",
       R"({"resourceMetrics":[{},{}],"resourceMetrics":[{"schemaUrl":"a"}]})", one},
      {"duplicate: an earlier bad value is dropped",
       R"({"resourceMetrics":7,"resourceMetrics":[]})", ""},
      {"duplicate embedded record starts from zero",
       R"({"resourceMetrics":[{"resource":{"droppedAttributesCount":1},"resource":{"attributes":[{"key":"k"}]}}]})",
       R"(resource_metrics { resource { attributes { key: "k" } } })"},
      {"escaped key", R"({"resource\u004detrics":[{"schemaUrl":"a"}]})", one},
      {"case matters", R"({"ResourceMetrics":[]})", "",
       R"(unknown field "ResourceMetrics" in v1.MetricsData)"},
      {"unknown key quoted", R"({"a\"b\u0001":1})", "",
       R"(unknown field "a\"b\x01" in v1.MetricsData)"},
      {"nested record name", PointDoc(R"("asInt":1,"bogus":2)"), "",
       R"(unknown field "bogus" in v1.NumberDataPoint)"},
      {"nested record name with underscore",
       MetricDoc(
           R"("exponentialHistogram":{"dataPoints":[{"positive":{"offset":1,"bucket_counts":[1],"x":0}}]})"),
       "", R"(unknown field "x" in v1.ExponentialHistogramDataPoint_Buckets)"},
      {"the first unknown key is reported", R"({"b":1,"a":2})", "",
       R"(unknown field "b" in v1.MetricsData)"},
  });
}

// A quoted value is looked up purely as a name and a bare one taken purely as an int32, so 2 is
// accepted while "2" is an unknown name. Numbers that name no value, 7 or -1, are kept and printed
// as numbers.
TEST(DecoderTest, Enumerations) {
  // `temporality` is raw JSON, so a string has to bring its own quotes.
  const auto sum = [](std::string_view temporality) {
    return MetricDoc(R"("sum":{"aggregationTemporality":)" + std::string(temporality) + "}");
  };
  // The name and the number 2 must lead to the same value, hence to the same text.
  const std::string cumulative =
      MetricText("sum { aggregation_temporality: AGGREGATION_TEMPORALITY_CUMULATIVE }");
  RunCases({
      {"name", sum(R"("AGGREGATION_TEMPORALITY_CUMULATIVE")"), cumulative},
      {"number", sum("2"), cumulative},
      {"number naming no value", sum("7"), MetricText("sum { aggregation_temporality: 7 }")},
      {"negative number", sum("-1"), MetricText("sum { aggregation_temporality: -1 }")},
      {"null", sum("null"), MetricText("sum { }")},
      {"short name", sum(R"("CUMULATIVE")"), "", R"(unknown value "CUMULATIVE" for enum )" + kEnum},
      {"quoted number", sum(R"("2")"), "", R"(unknown value "2" for enum )" + kEnum},
      {"escapes are not decoded", sum(R"("AGGREGATION_TEMPORALITY_\u0043UMULATIVE")"), "",
       R"(unknown value "AGGREGATION_TEMPORALITY_\\u0043UMULATIVE" for enum )" + kEnum},
      {"fraction", sum("2.0"), "",
       "cannot unmarshal number 2.0 into field v1.Sum.aggregationTemporality of type " + kEnum},
      {"exponent", sum("2e0"), "",
       "cannot unmarshal number 2e0 into field v1.Sum.aggregationTemporality of type " + kEnum},
      {"out of int32", sum("2147483648"), "",
       "cannot unmarshal number 2147483648 into field v1.Sum.aggregationTemporality of type " +
           kEnum + ": value out of range"},
      {"bool", sum("true"), "",
       "cannot unmarshal bool into field v1.Sum.aggregationTemporality of type " + kEnum},
  });
}

// Bare and quoted integers obey the same rules, and the message repeats the value as written, with
// its quotes if it had them. A well-formed integer that does not fit ends in ": value out of
// range"; text that is no plain integer, such as 42.0, 1e2 or "042", does not. A negative number
// for an unsigned field counts as out of range.
TEST(DecoderTest, Integers) {
  // The 19-digit times end in 1 on purpose: doubles of that size lie 256 apart, so a detour
  // through double would lose the last digit. In `[1,null,"3",true]` the bool is what fails, since
  // null reads as 0 and "3" as 3. An element's failure names the type fixed64, while a value that
  // is no array at all names "repeated fixed64".
  RunCases({
      {"bare", PointDoc(R"("asInt":42)"), PointText("as_int: 42")},
      {"quoted", PointDoc(R"("asInt":"42")"), PointText("as_int: 42")},
      {"negative zero", PointDoc(R"("asInt":"-0")"), PointText("as_int: 0")},
      {"int64 extremes", PointDoc(R"("asInt":-9223372036854775808)"),
       PointText("as_int: -9223372036854775808")},
      {"19 digits bare", PointDoc(R"("timeUnixNano":1640995200000000001)"),
       PointText("time_unix_nano: 1640995200000000001")},
      {"19 digits quoted", PointDoc(R"("timeUnixNano":"1640995200000000001")"),
       PointText("time_unix_nano: 1640995200000000001")},
      {"20 digits", PointDoc(R"("startTimeUnixNano":"18446744073709551615")"),
       PointText("start_time_unix_nano: 18446744073709551615")},
      {"fraction", PointDoc(R"("asInt":42.0)"), "",
       "cannot unmarshal number 42.0 into field v1.NumberDataPoint.asInt of type sfixed64"},
      {"quoted fraction", PointDoc(R"("asInt":"42.0")"), "",
       R"(cannot unmarshal string "42.0" into field v1.NumberDataPoint.asInt of type sfixed64)"},
      {"exponent", PointDoc(R"("asInt":1e2)"), "",
       "cannot unmarshal number 1e2 into field v1.NumberDataPoint.asInt of type sfixed64"},
      {"quoted with blanks", PointDoc(R"("asInt":" 42")"), "",
       R"(cannot unmarshal string " 42" into field v1.NumberDataPoint.asInt of type sfixed64)"},
      {"quoted leading zero", PointDoc(R"("asInt":"042")"), "",
       R"(cannot unmarshal string "042" into field v1.NumberDataPoint.asInt of type sfixed64)"},
      {"int64 overflow", PointDoc(R"("asInt":9223372036854775808)"), "",
       "cannot unmarshal number 9223372036854775808 into field v1.NumberDataPoint.asInt of type "
       "sfixed64: value out of range"},
      {"uint64 overflow", PointDoc(R"("timeUnixNano":"18446744073709551616")"), "",
       R"(cannot unmarshal string "18446744073709551616" into field v1.NumberDataPoint.timeUnixNano of type fixed64: value out of range)"},
      {"negative unsigned", PointDoc(R"("timeUnixNano":-1)"), "",
       "cannot unmarshal number -1 into field v1.NumberDataPoint.timeUnixNano of type fixed64: "
       "value out of range"},
      {"flags number", PointDoc(R"("flags":1)"), PointText("flags: 1")},
      {"flags quoted", PointDoc(R"("flags":"1")"), PointText("flags: 1")},
      {"flags never by name", PointDoc(R"("flags":"FLAG_NONE")"), "",
       R"(cannot unmarshal string "FLAG_NONE" into field v1.NumberDataPoint.flags of type uint32)"},
      {"uint32 overflow", PointDoc(R"("flags":4294967296)"), "",
       "cannot unmarshal number 4294967296 into field v1.NumberDataPoint.flags of type uint32: "
       "value out of range"},
      {"sint32",
       MetricDoc(
           R"("exponentialHistogram":{"dataPoints":[{"scale":-3,"positive":{"offset":"-2147483648"}}]})"),
       MetricText(
           "exponential_histogram { data_points { scale: -3 positive { offset: -2147483648 } } }")},
      {"sint32 overflow",
       MetricDoc(R"("exponentialHistogram":{"dataPoints":[{"scale":2147483648}]})"), "",
       "cannot unmarshal number 2147483648 into field v1.ExponentialHistogramDataPoint.scale of "
       "type sint32: value out of range"},
      {"a string for a number list element",
       MetricDoc(R"("histogram":{"dataPoints":[{"bucketCounts":[1,null,"3",true]}]})"), "",
       "cannot unmarshal bool into field v1.HistogramDataPoint.bucketCounts of type fixed64"},
      {"an object for a number list",
       MetricDoc(R"("histogram":{"dataPoints":[{"bucketCounts":{}}]})"), "",
       "cannot unmarshal object into field v1.HistogramDataPoint.bucketCounts of type repeated "
       "fixed64"},
      {"number list", MetricDoc(R"("histogram":{"dataPoints":[{"bucketCounts":[1,null,"3"]}]})"),
       MetricText(
           "histogram { data_points { bucket_counts: 1 bucket_counts: 0 bucket_counts: 3 } }")},
  });
}

// Comparing text also makes NaN testable, since a NaN never equals itself as a number, and it
// shows the sign of -0.
TEST(DecoderTest, Floats) {
  // Too small a value is accepted as zero with its sign kept; too large a value is an error.
  // Neither follows from the exponent alone: 0.000001e315 is 1e309, above the largest double of
  // about 1.8e308, while 5e-324 is still held as the smallest subnormal. Just the spellings "NaN",
  // "Infinity" and "-Infinity" are taken as special values, so "nan" and "inf" fail as strings.
  RunCases({
      {"number", PointDoc(R"("asDouble":1.5e3)"), PointText("as_double: 1500")},
      {"integer", PointDoc(R"("asDouble":-2)"), PointText("as_double: -2")},
      {"quoted", PointDoc(R"("asDouble":"0.25")"), PointText("as_double: 0.25")},
      {"NaN", PointDoc(R"("asDouble":"NaN")"), PointText("as_double: NaN")},
      {"Infinity", PointDoc(R"("asDouble":"Infinity")"), PointText("as_double: +Inf")},
      {"-Infinity", PointDoc(R"("asDouble":"-Infinity")"), PointText("as_double: -Inf")},
      {"underflow reads as zero", PointDoc(R"("asDouble":1e-400)"), PointText("as_double: 0")},
      {"underflow with a long mantissa", PointDoc(R"("asDouble":"-123.456e-500")"),
       PointText("as_double: -0")},
      {"subnormal", PointDoc(R"("asDouble":5e-324)"), PointText("as_double: 5e-324")},
      {"overflow", PointDoc(R"("asDouble":1e400)"), "",
       "cannot unmarshal number 1e400 into field v1.NumberDataPoint.asDouble of type double: "
       "value out of range"},
      {"overflow with a small exponent", PointDoc(R"("asDouble":"0.000001e315")"), "",
       R"(cannot unmarshal string "0.000001e315" into field v1.NumberDataPoint.asDouble of type double: value out of range)"},
      {"other spellings", PointDoc(R"("asDouble":"nan")"), "",
       R"(cannot unmarshal string "nan" into field v1.NumberDataPoint.asDouble of type double)"},
      {"bare word in quotes", PointDoc(R"("asDouble":"inf")"), "",
       R"(cannot unmarshal string "inf" into field v1.NumberDataPoint.asDouble of type double)"},
      {"bool", PointDoc(R"("asDouble":false)"), "",
       "cannot unmarshal bool into field v1.NumberDataPoint.asDouble of type double"},
      {"special texts in a number list",
       MetricDoc(
           R"("histogram":{"dataPoints":[{"explicitBounds":["-Infinity",0.5,"Infinity"],"sum":"NaN"}]})"),
       MetricText("histogram { data_points { sum: NaN explicit_bounds: -Inf explicit_bounds: 0.5 "
                  "explicit_bounds: +Inf } }")},
  });
}

// Bytes are read from padded base64 or from an array of numbers 0 to 255, and identifiers from hex
// digits in either case. Errors of an identifier's own parser are passed on as they are, which is
// why they name no field.
TEST(DecoderTest, TextsFlagsBytesAndIdentifiers) {
  RunCases({
      {"text escapes", ValueDoc(R"("stringValue":"a\"\u00e9\ud83d\ude00\n")"),
       ValueText("string_value: \"a\\\"\u00e9\U0001F600\\n\"")},
      {"number for text", ValueDoc(R"("stringValue":1)"), "",
       "cannot unmarshal number 1 into field v1.AnyValue.stringValue of type string"},
      {"flag", ValueDoc(R"("boolValue":true)"), ValueText("bool_value: true")},
      {"string for flag", ValueDoc(R"("boolValue":"true")"), "",
       R"(cannot unmarshal string "true" into field v1.AnyValue.boolValue of type bool)"},
      {"bytes", ValueDoc(R"("bytesValue":"AQID")"), ValueText(R"(bytes_value: "\x01\x02\x03")")},
      {"bytes with padding", ValueDoc(R"("bytesValue":"AQI=")"),
       ValueText(R"(bytes_value: "\x01\x02")")},
      {"bytes as numbers", ValueDoc(R"("bytesValue":[1,2,255])"),
       ValueText(R"(bytes_value: "\x01\x02\xff")")},
      {"empty bytes", ValueDoc(R"("bytesValue":"")"), ValueText(R"(bytes_value: "")")},
      {"missing padding", ValueDoc(R"("bytesValue":"AQI")"), "",
       R"(cannot unmarshal string "AQI" into field v1.AnyValue.bytesValue of type bytes: illegal base64 data at input byte 0)"},
      {"byte out of range", ValueDoc(R"("bytesValue":[1,256])"), "",
       "cannot unmarshal number 256 into field v1.AnyValue.bytesValue of type bytes: value out of "
       "range"},
      {"a long value is cut in messages",
       ValueDoc(R"("bytesValue":"AQID)" + std::string(60, 'A') + "*\""), "",
       R"(cannot unmarshal string "AQIDAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"... into field v1.AnyValue.bytesValue of type bytes: illegal base64 data at input byte 64)"},
      {"identifiers",
       PointDoc(
           R"("exemplars":[{"spanId":"0102030405060708","traceId":"0102030405060708090A0B0C0D0E0F10"}])"),
       PointText(
           R"(exemplars { span_id: "\x01\x02\x03\x04\x05\x06\a\b" trace_id: "\x01\x02\x03\x04\x05\x06\a\b\t\n\v\f\r\x0e\x0f\x10" })")},
      {"empty identifier", PointDoc(R"("exemplars":[{"spanId":""}])"), PointText("exemplars { }")},
      {"null identifier", PointDoc(R"("exemplars":[{"spanId":null}])"), "",
       "invalid length for ID"},
      {"short identifier", PointDoc(R"("exemplars":[{"spanId":"01020304050607"}])"), "",
       "invalid length for ID"},
      {"bad digit in identifier",
       PointDoc(R"("exemplars":[{"traceId":"0102030405060708090a0b0c0d0e0f1g"}])"), "",
       "cannot unmarshal ID from string '0102030405060708090a0b0c0d0e0f1g': invalid byte: U+0067 "
       "'g'"},
  });
}

// Null has a different effect at each place: it leaves a plain field at zero, sets a one-of member
// to its zero value, and does nothing under the one-of's own name. Thus `"asInt":null` prints
// "as_int: 0" while `"value":null` prints an empty point.
TEST(DecoderTest, Nulls) {
  // A null in a list of records still counts as an entry, so `[null,{"schemaUrl":"a"}]` gives two
  // entries and keeps the second at its index. Under a one-of's own name even an object fails:
  // `"data":{"gauge":{}}` does not reach the gauge.
  RunCases({
      {"document null", "null", ""},
      {"document empty object", " {} ", ""},
      {"list null", R"({"resourceMetrics":null})", ""},
      {"embedded record null", R"({"resourceMetrics":[{"resource":null,"schemaUrl":"a"}]})",
       R"(resource_metrics { schema_url: "a" })"},
      {"member null gives its zero value", PointDoc(R"("asInt":null)"), PointText("as_int: 0")},
      {"one-of name null is ignored", PointDoc(R"("value":null)"), PointText("")},
      {"one-of name with a value", PointDoc(R"("value":1)"), "",
       "cannot unmarshal number 1 into field v1.NumberDataPoint.value of type one-of"},
      {"one-of name with an object", MetricDoc(R"("data":{"gauge":{}})"), "",
       "cannot unmarshal object into field v1.Metric.data of type one-of"},
      {"text null", PointDoc(R"("attributes":[{"key":null}])"), PointText("attributes { }")},
      {"value list element null", PointDoc(R"("attributes":[null,{"key":"k"}])"),
       PointText(R"(attributes { } attributes { key: "k" })")},
      {"bytes member null", ValueDoc(R"("bytesValue":null)"), ValueText(R"(bytes_value: "")")},
      // A reference is never left null: an empty record takes its place.
      {"record member null", MetricDoc(R"("gauge":null)"), MetricText("gauge { }")},
      {"record member null in a value", ValueDoc(R"("arrayValue":null)"),
       ValueText("array_value { }")},
      {"record list element null", R"({"resourceMetrics":[null,{"schemaUrl":"a"}]})",
       R"(resource_metrics { } resource_metrics { schema_url: "a" })"},
      {"data point null", MetricDoc(R"("sum":{"dataPoints":[null]})"),
       MetricText("sum { data_points { } }")},
  });
}

// Which member stays is decided by the order of the keys that are actually read, not by the order
// in the schema, because each read member is put in place of the one held.
TEST(DecoderTest, OneofMembers) {
  // In `"asInt":1,"asDouble":2,"as_int":3` the last key is refused, as the JSON name of that
  // member was read before; it is skipped without touching the one-of, and as_double stays. When
  // gauge follows sum, the whole sum record goes, including its isMonotonic.
  RunCases({
      {"schema name", PointDoc(R"("as_int":3)"), PointText("as_int: 3")},
      {"JSON name wins", PointDoc(R"("asInt":1,"as_int":3)"), PointText("as_int: 1")},
      {"JSON name wins when first", PointDoc(R"("as_int":3,"asInt":1)"), PointText("as_int: 1")},
      {"last member in the object wins", PointDoc(R"("asInt":1,"asDouble":2)"),
       PointText("as_double: 2")},
      {"last member in the object wins, reversed", PointDoc(R"("asDouble":2,"asInt":1)"),
       PointText("as_int: 1")},
      {"a shadowed schema name does not count as last",
       PointDoc(R"("asInt":1,"asDouble":2,"as_int":3)"), PointText("as_double: 2")},
      {"record members", MetricDoc(R"("sum":{"isMonotonic":true},"gauge":{"dataPoints":[{}]})"),
       MetricText("gauge { data_points { } }")},
      {"member of a nested value",
       ValueDoc(
           R"("kvlistValue":{"values":[{"key":"x","value":{"arrayValue":{"values":[{"intValue":"-7"},{}]}}}]})"),
       ValueText(
           R"(kvlist_value { values { key: "x" value { array_value { values { int_value: -7 } values { } } } } })")},
  });
}

// Covers the outermost level, where validation finds the end of the first value and the reader is
// given the input just up to there. The broken text `{"x": tru` behind a complete document
// therefore causes no failure.
TEST(DecoderTest, Documents) {
  // Columns count from 1: the brace, the 17 characters of the quoted key and the space fill
  // columns 1 to 19, so the bracket stands at 20. A document of another kind belongs to no field,
  // so its message names just the record. A bad list is "repeated v1.ResourceMetrics", a bad entry
  // in it "v1.ResourceMetrics".
  RunCases({
      {"what follows the first value is not read", R"({"resourceMetrics":[{}]} {"x": tru)",
       "resource_metrics { }"},
      {"a second document is ignored", R"({} {"resourceMetrics":[{}]})", ""},
      {"empty input", "", "", "EOF"},
      {"blank input", " \n\t", "", "EOF"},
      {"input ends inside", R"({"resourceMetrics":[{)", "", "unexpected EOF"},
      {"syntax", R"({"resourceMetrics" []})", "",
       "syntax error at line 1, column 20: invalid character '[' after object key, expected ':'"},
      {"array document", "[]", "", "cannot unmarshal array into v1.MetricsData"},
      {"string document", R"("x")", "", R"(cannot unmarshal string "x" into v1.MetricsData)"},
      {"list of another kind", R"({"resourceMetrics":{}})", "",
       "cannot unmarshal object into field v1.MetricsData.resourceMetrics of type repeated "
       "v1.ResourceMetrics"},
      {"element of another kind", R"({"resourceMetrics":[[]]})", "",
       "cannot unmarshal array into field v1.MetricsData.resourceMetrics of type "
       "v1.ResourceMetrics"},
  });
}

// Each row but those on duplicates holds two or more failures, or a failure and a later success,
// so that the reported one shows the order in which pending failures are ranked.
TEST(DecoderTest, WhichFailureIsReported) {
  // A success clears a failure of the same slot and no other. So `"name":5,"name":"ok"` leaves
  // nothing pending for name, but the failed asDouble is still reported after asInt has replaced
  // it. An unknown key inside a list entry is a failure of the list's field and so outranks the
  // unknown key "zzz" of the outer record. In a list of records the first failing entry ends the
  // reading, so the second bad schemaUrl is never reached.
  RunCases({
      {"a bad value before an unknown key", R"({"bogus":1,"resourceMetrics":5})", "",
       "cannot unmarshal number 5 into field v1.MetricsData.resourceMetrics of type repeated "
       "v1.ResourceMetrics"},
      {"fields in declaration order", PointDoc(R"("timeUnixNano":"x","startTimeUnixNano":"y")"), "",
       R"(cannot unmarshal string "y" into field v1.NumberDataPoint.startTimeUnixNano of type fixed64)"},
      {"a later duplicate replaces a failure", MetricDoc(R"("description":6,"name":5,"name":"ok")"),
       "", "cannot unmarshal number 6 into field v1.Metric.description of type string"},
      {"a later duplicate clears it", MetricDoc(R"("description":6,"description":"d")"),
       MetricText(R"(description: "d")")},
      {"depth first", R"({"resourceMetrics":[{"bad":1}],"zzz":1})", "",
       R"(unknown field "bad" in v1.ResourceMetrics)"},
      {"the first failing element", R"({"resourceMetrics":[{"schemaUrl":1},{"schemaUrl":2}]})", "",
       "cannot unmarshal number 1 into field v1.ResourceMetrics.schemaUrl of type string"},
      {"fields before members", PointDoc(R"("asInt":"x","flags":"y")"), "",
       R"(cannot unmarshal string "y" into field v1.NumberDataPoint.flags of type uint32)"},
      {"one-of name at its place", PointDoc(R"("exemplars":1,"value":2)"), "",
       "cannot unmarshal number 2 into field v1.NumberDataPoint.value of type one-of"},
      {"members before unknown keys", PointDoc(R"("bogus":1,"asInt":"x")"), "",
       R"(cannot unmarshal string "x" into field v1.NumberDataPoint.asInt of type sfixed64)"},
      {"members in key order", PointDoc(R"("asDouble":"x","asInt":"y")"), "",
       R"(cannot unmarshal string "x" into field v1.NumberDataPoint.asDouble of type double)"},
      {"a replaced member's failure counts", PointDoc(R"("asDouble":"x","asInt":1)"), "",
       R"(cannot unmarshal string "x" into field v1.NumberDataPoint.asDouble of type double)"},
  });
}

// The setting forgives unknown names and nothing else; a known field with a value of another kind
// still fails.
TEST(DecoderTest, UnknownFieldsAllowed) {
  MetricsData md;
  // Unknown keys stand at two levels, which shows that the setting reaches nested records. The
  // value of "x" is itself nested, so it has to be skipped as a whole for the next key to be
  // found.
  const std::string doc =
      R"({"x":{"deep":[1,{"a":2}]},"resourceMetrics":[{"y":1,"schemaUrl":"a"}]})";
  EXPECT_EQ(JSONDecoder{.allow_unknown_fields = true}.Unmarshal(doc, md), Error());
  EXPECT_EQ(md.String(), R"(resource_metrics { schema_url: "a" })");
  // Values are still checked.
  EXPECT_NE(
      JSONDecoder{.allow_unknown_fields = true}.Unmarshal(R"({"x":1,"resourceMetrics":2})", md),
      Error());
}

// Callers may branch on the kind of a failure instead of its message, so the kinds are checked
// apart from the texts.
TEST(DecoderTest, ErrorKinds) {
  MetricsData md;
  const JSONDecoder d;
  EXPECT_EQ(d.Unmarshal("", md), json::ErrEOF());
  // The input is correct as far as it goes and just ends too early, which is a kind of its own;
  // "{]" on the next line can never be completed and is a syntax error.
  EXPECT_EQ(d.Unmarshal("{", md), errors::ErrUnexpectedEOF());
  EXPECT_NE(errors::KindOf<json::SyntaxError>(d.Unmarshal("{]", md)), nullptr);
  EXPECT_NE(errors::KindOf<TypeError>(d.Unmarshal("1", md)), nullptr);
  // The base64 error stays reachable.
  const Error bytes = d.Unmarshal(ValueDoc(R"("bytesValue":"A")"), md);
  // Fatal, because the next line reads through this pointer.
  ASSERT_NE(errors::KindOf<TypeError>(bytes), nullptr);
  EXPECT_EQ(errors::KindOf<TypeError>(bytes)->Unwrap().size(), 1u);
}

// The same record is read into three times, so anything kept from an earlier call would show in
// the size of the list.
TEST(DecoderTest, UnmarshalReplacesTheRecord) {
  MetricsData md;
  ASSERT_EQ(JSONDecoder{}.Unmarshal(R"({"resourceMetrics":[{}]})", md), Error());
  // Within one object a repeated field is emptied by the decoder's marks, but those are new for
  // each call. Without the reset at the start of Unmarshal the list would grow to 1 + 2 = 3
  // entries.
  ASSERT_EQ(JSONDecoder{}.Unmarshal(R"({"resourceMetrics":[{}, {}]})", md), Error());
  EXPECT_EQ(md.ResourceMetrics.size(), 2u);
  // An empty object names no field, so nothing but that reset can empty the list here.
  ASSERT_EQ(JSONDecoder{}.Unmarshal("{}", md), Error());
  EXPECT_TRUE(md.ResourceMetrics.empty());
}

// These fields differ from the metrics ones in width or encoding, so the limits are tried again:
// float separately from double, and the 32-bit integers at both ends.
TEST(DecoderTest, OtherFieldTypes) {
  // 3.5e38 fits a double but exceeds the largest float, about 3.4028e38, and so must fail, while
  // 1e-50 lies below the smallest float and reads as 0. Negative zero is refused by the unsigned
  // types, though the signed as_int takes it. The first row's u64 is 0 and is therefore missing
  // from the text.
  RunCases<probe::Widths>({
      {"extremes",
       R"({"f":3.4e38,"i32":-2147483648,"f32":"4294967295","s64":"-9223372036854775808","u64":0})",
       "f: 3.4e+38 i32: -2147483648 f32: 4294967295 s64: -9223372036854775808"},
      {"float underflow", R"({"f":1e-50})", ""},
      {"float overflow", R"({"f":3.5e38})", "",
       "cannot unmarshal number 3.5e38 into field Widths.f of type float: value out of range"},
      {"int32 overflow", R"({"i32":2147483648})", "",
       "cannot unmarshal number 2147483648 into field Widths.i32 of type int32: value out of "
       "range"},
      {"negative zero for fixed32", R"({"f32":-0})", "",
       "cannot unmarshal number -0 into field Widths.f32 of type fixed32: value out of range"},
      {"negative zero for uint64", R"({"u64":"-0"})", "",
       R"(cannot unmarshal string "-0" into field Widths.u64 of type uint64: value out of range)"},
      {"bytes", R"({"blob":"AAE="})", R"(blob: "\x00\x01")"},
      {"bytes of another kind", R"({"blob":{}})", "",
       "cannot unmarshal object into field Widths.blob of type bytes"},
      {"identifier", R"({"id":"000102030405060708090a0b0c0d0e0f"})",
       R"(id: "\x00\x01\x02\x03\x04\x05\x06\a\b\t\n\v\f\r\x0e\x0f")"},
      {"identifier from an object", R"({"id":{"a":1}})", "", "invalid length for ID"},
  });
  // Checked on the fields themselves, since null and empty bytes differ in the record and not in
  // length. The record is reused, which relies on each call starting from a reset one.
  probe::Widths w;
  ASSERT_EQ(JSONDecoder{}.Unmarshal(R"({"blob":"","f":"-Infinity"})", w), Error());
  // An empty string gives bytes that are empty but present; just null, tested below, gives null
  // bytes.
  EXPECT_FALSE(w.Blob.IsNull());
  EXPECT_TRUE(std::isinf(w.F) && w.F < 0);
  ASSERT_EQ(JSONDecoder{}.Unmarshal(R"({"f":"NaN"})", w), Error());
  EXPECT_TRUE(std::isnan(w.F));
  ASSERT_EQ(JSONDecoder{}.Unmarshal(R"({"blob":null})", w), Error());
  EXPECT_TRUE(w.Blob.IsNull());
}

// Trace and log documents are read by the same code, from their field tables.
TEST(DecoderTest, TraceAndLogDocuments) {
  // Unlike in MetricDoc, nothing precedes the fragment inside the innermost object, so each case
  // has to give every member it needs, the name included.
  const auto span = [](std::string_view members) {
    return R"({"resourceSpans":[{"instrumentationLibrarySpans":[{"spans":[{)" +
           std::string(members) + "}]}]}]}";
  };
  // `entries` must follow the order of the text form, not that of the JSON: in the first case
  // parent_span_id is printed before name although the document gives name first.
  const auto span_text = [](std::string_view entries) {
    return "resource_spans { instrumentation_library_spans { spans { " + std::string(entries) +
           " } } }";
  };
  // Records and enumerations defined inside a message are named with an underscore, as in
  // v1.Span_Event. The link case gives traceId as an empty string, a valid identifier, so that the
  // unknown key is the one failure left to report.
  RunCases<proto::trace::v1::TracesData>({
      {"span",
       span(
           R"("name":"s","kind":"SPAN_KIND_SERVER","parentSpanId":"0000000000000001","status":{"code":2},"events":[null,{"name":"e"}])"),
       span_text(
           R"(parent_span_id: "\x00\x00\x00\x00\x00\x00\x00\x01" name: "s" kind: SPAN_KIND_SERVER events { } events { name: "e" } status { code: STATUS_CODE_ERROR })")},
      {"kind by short name", span(R"("kind":"SERVER")"), "",
       R"(unknown value "SERVER" for enum ambrel.proto.trace.v1.Span_SpanKind)"},
      {"status code by short name", span(R"("status":{"code":"ERROR"})"), "",
       R"(unknown value "ERROR" for enum ambrel.proto.trace.v1.Status_StatusCode)"},
      {"event record name", span(R"("events":[{"x":1}])"), "",
       R"(unknown field "x" in v1.Span_Event)"},
      {"link record name", span(R"("links":[{"traceId":"","x":1}])"), "",
       R"(unknown field "x" in v1.Span_Link)"},
  });
  // The counterpart of `span` for one log record.
  const auto log = [](std::string_view members) {
    return R"({"resourceLogs":[{"instrumentationLibraryLogs":[{"logRecords":[{)" +
           std::string(members) + "}]}]}]}";
  };
  // The flags of a log record are fixed32 and not uint32 as in a data point, and the message names
  // that type. The empty spanId reads as the zero identifier and leaves no entry in the text.
  RunCases<proto::logs::v1::LogsData>({
      {"log record",
       log(R"("severityNumber":"SEVERITY_NUMBER_INFO","flags":"1","body":{"stringValue":"b"},"spanId":"")"),
       R"(resource_logs { instrumentation_library_logs { log_records { severity_number: SEVERITY_NUMBER_INFO body { string_value: "b" } flags: 1 } } })"},
      {"fixed32 range", log(R"("flags":4294967296)"), "",
       "cannot unmarshal number 4294967296 into field v1.LogRecord.flags of type fixed32: value "
       "out "
       "of range"},
      {"severity by short name", log(R"("severityNumber":"INFO")"), "",
       R"(unknown value "INFO" for enum ambrel.proto.logs.v1.SeverityNumber)"},
  });
}

// A batch whose one attribute value nests `levels` array values, the last one
// ending in `innermost`; its JSON nesting depth is 3 * levels + 6 plus that of
// `innermost`.
std::string NestedValues(int levels, std::string_view innermost) {
  // This prefix opens six JSON levels: the document, its list, the entry, the resource, the
  // attribute list and the attribute. With `levels` 0, `innermost` is the attribute's value
  // itself.
  std::string doc = R"({"resourceMetrics":[{"resource":{"attributes":[{"key":"k","value":)";
  // Each round adds three JSON levels (value object, arrayValue object, values array) but two
  // records, since the array has no record of its own. The two nesting limits are therefore
  // reached at different values of `levels`.
  for (int i = 0; i < levels; ++i) doc += R"({"arrayValue":{"values":[)";
  doc += innermost;
  // Closes as many rounds as were opened, and the return closes the six fixed levels; a change to
  // either opening text needs the same change here.
  for (int i = 0; i < levels; ++i) doc += "]}}";
  return doc + "}]}}]}";
}

// Records nest at most as deep as the binary reader allows: the attribute
// value inside `levels` arrays lies at depth 4 + 2 * levels.
TEST(DecoderTest, DeepestAcceptedNesting) {
  // The document is at depth 0, its entry at 1, the resource at 2, the attribute at 3 and its
  // value at 4. With the bound of 100 this gives 96 / 2 = 48 levels, and the innermost value lies
  // at 4 + 96 = 100, the last depth accepted.
  const int levels = (protort::codec::kMaxDecodeDepth - 4) / 2;
  MetricsData md;
  // Fatal, because the walk below indexes into lists that exist only after a complete read.
  ASSERT_EQ(JSONDecoder{}.Unmarshal(NestedValues(levels, R"({"intValue":1})"), md), Error());
  // Points into `md`, so it must not be used once `md` is read into again, as happens further
  // down.
  const proto::common::v1::AnyValue* v = &md.ResourceMetrics[0]->Resource.Attributes[0].Value;
  // Goes down one array and its first entry per round, ending at the value that holds the integer.
  for (int i = 0; i < levels; ++i) v = &v->GetArrayValue()->Values[0];
  EXPECT_EQ(v->GetIntValue(), 1);

  // One level more is refused, an empty record as much as a full one.
  for (const char* innermost :
       {R"({"arrayValue":{}})", R"({"arrayValue":null})", R"({"kvlistValue":{"values":[]}})"}) {
    SCOPED_TRACE(innermost);
    // The record inside the innermost value would lie at depth 101. The depth is checked before
    // the value's kind, so null fails like an object, and an empty kvlistValue like an empty
    // arrayValue.
    const Error err = JSONDecoder{}.Unmarshal(NestedValues(levels, innermost), md);
    EXPECT_EQ(err, protort::codec::ErrNestingTooDeep());
    // Fixes the wording too; the number in it has to change if the bound does.
    EXPECT_EQ(err.message(), "proto: records nested more than 100 levels deep");
  }
  // A failure at the bottom is reported through every level.
  EXPECT_EQ(JSONDecoder{}.Unmarshal(NestedValues(levels, R"({"intValue":1.5})"), md).message(),
            "cannot unmarshal number 1.5 into field v1.AnyValue.intValue of type int64");
}

// Values nested beyond the tokenizer's limit are refused before anything is
// decoded; up to it they are read as far as the record bound.
TEST(DecoderTest, TokenizerNestingLimit) {
  // The 7 is the six fixed levels plus the one object of `{"intValue":1}`, so this document is
  // meant to nest exactly as deep as the tokenizer allows.
  const int levels = (json::kMaxDepth - 7) / 3;
  // The division above rounds down, so this makes sure that nothing was cut off. If kMaxDepth
  // changed to a value that 3 * levels + 7 cannot meet, the test would no longer stand at the
  // limit, and it stops here.
  ASSERT_EQ(3 * levels + 7, json::kMaxDepth);
  MetricsData md;
  // Validation passes at the limit itself, so the failure comes from the record bound, which is
  // met much earlier on the way down.
  EXPECT_EQ(JSONDecoder{}.Unmarshal(NestedValues(levels, R"({"intValue":1})"), md),
            protort::codec::ErrNestingTooDeep());
  // `{"arrayValue":{}}` is two objects deep instead of one, which puts the document one level over
  // the limit. Validation then fails first, and the kind of error changes from the record bound to
  // syntax.
  const Error err = JSONDecoder{}.Unmarshal(NestedValues(levels, R"({"arrayValue":{}})"), md);
  EXPECT_NE(errors::KindOf<json::SyntaxError>(err), nullptr) << err.message();
}

}  // namespace
}  // namespace ambrel::awire
