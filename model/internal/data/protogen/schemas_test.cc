/*
 * Checks the schema tables from several sides: the process-wide registry for entry order and
 * look-ups by name, and protobuf's own descriptors for structure. For the latter, oracle pools
 * build descriptors from our tables, which are compared with protoc's output, with the tables
 * themselves and with literal names and numbers. Files go into a pool after the files they import,
 * because descriptors link to those of their imports. The last test also unpacks the compressed
 * descriptors and follows the index paths that records and enums hand out.
 */
#include "model/internal/data/protogen/schemas.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/resource/v1/resource.pb.h"
#include "model/internal/data/protogen/trace/v1/trace.pb.h"
#include "platform/protort/descriptor.h"
#include "platform/protort/options.h"
#include "platform/protort/testing/oracle.h"

namespace ambrel::protogen {
namespace {

namespace metrics = proto::metrics::v1;
namespace logs = proto::logs::v1;
namespace trace = proto::trace::v1;
namespace gp = google::protobuf;

// The whole list is compared, so an entry that is missing, added or moved fails. Within a package
// the enums come first, then the records, then the file itself.
TEST(SchemasTest, RegistrationOrder) {
  std::vector<std::string> names;
  for (const protort::Registry::Entry& e : Schemas().entries()) names.emplace_back(e.name);
  const std::string m = "ambrel.proto.metrics.v1.";
  const std::string c = "ambrel.proto.common.v1.";
  const std::string l = "ambrel.proto.logs.v1.";
  const std::string t = "ambrel.proto.trace.v1.";
  // The options file leads although RegisterAll() does not name it: it comes in as an import.
  // Files that several schemas import still appear once, at their first registration.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "ambrel/protort/options.proto",
                       c + "AnyValue",
                       c + "ArrayValue",
                       c + "KeyValueList",
                       c + "KeyValue",
                       c + "StringKeyValue",
                       c + "InstrumentationLibrary",
                       "ambrel/proto/common/v1/common.proto",
                       "ambrel.proto.resource.v1.Resource",
                       "ambrel/proto/resource/v1/resource.proto",
                       m + "AggregationTemporality",
                       m + "DataPointFlags",
                       m + "MetricsData",
                       m + "ResourceMetrics",
                       m + "InstrumentationLibraryMetrics",
                       m + "Metric",
                       m + "Gauge",
                       m + "Sum",
                       m + "Histogram",
                       m + "ExponentialHistogram",
                       m + "Summary",
                       m + "NumberDataPoint",
                       m + "HistogramDataPoint",
                       m + "ExponentialHistogramDataPoint",
                       m + "ExponentialHistogramDataPoint.Buckets",
                       m + "SummaryDataPoint",
                       m + "SummaryDataPoint.ValueAtQuantile",
                       m + "Exemplar",
                       "ambrel/proto/metrics/v1/metrics.proto",
                       l + "SeverityNumber",
                       l + "LogRecordFlags",
                       l + "LogsData",
                       l + "ResourceLogs",
                       l + "InstrumentationLibraryLogs",
                       l + "LogRecord",
                       "ambrel/proto/logs/v1/logs.proto",
                       t + "Span_SpanKind",
                       t + "Status_StatusCode",
                       t + "TracesData",
                       t + "ResourceSpans",
                       t + "InstrumentationLibrarySpans",
                       t + "Span",
                       t + "Span.Event",
                       t + "Span.Link",
                       t + "Status",
                       "ambrel/proto/trace/v1/trace.proto",
                   }));
}

TEST(SchemasTest, LookUpsByFullName) {
  std::vector<std::thread> threads;
  // If no earlier test has called Schemas(), these threads compete for the first registration;
  // otherwise they find it done.
  for (int i = 0; i < 4; ++i) threads.emplace_back([] { EnsureSchemasRegistered(); });
  for (auto& t : threads) t.join();

  const protort::Registry& r = Schemas();
  EXPECT_EQ(r.EnumValueByName("ambrel.proto.metrics.v1.AggregationTemporality",
                              "AGGREGATION_TEMPORALITY_DELTA"),
            1);
  EXPECT_EQ(r.EnumValueByName("ambrel.proto.metrics.v1.DataPointFlags", "FLAG_NONE"), 0);
  // Equal addresses show that the registry refers to the record's own info object.
  EXPECT_EQ(r.FindRecord("ambrel.proto.metrics.v1.ExponentialHistogramDataPoint.Buckets"),
            &metrics::ExponentialHistogramDataPoint_Buckets::ProtoInfo());
  // Nested records are filed under the dotted schema name; the C++ spelling with an underscore
  // finds nothing.
  EXPECT_EQ(r.FindRecord("ambrel.proto.metrics.v1.ExponentialHistogramDataPoint_Buckets"), nullptr);
  EXPECT_EQ(r.FindRecord("ambrel.proto.common.v1.AnyValue"),
            &proto::common::v1::AnyValue::ProtoInfo());
  // The registered file and the record's descriptor must share one block of compressed bytes.
  EXPECT_EQ(r.FindFile("ambrel/proto/resource/v1/resource.proto")->compressed_descriptor().data(),
            proto::resource::v1::Resource().Descriptor().bytes.data());
}

// Our descriptors against protoc's compilation of the schema sources written
// by hand from the schema description (testdata/): a wrong field number,
// type, label, packing, JSON name, type name or field option in the tables
// fails here, as does a record, field or value that is missing or extra.
TEST(SchemasTest, DescriptorsMatchTheHandWrittenSchemaSources) {
  // Imports stand before the files that need them, and only files in this list are compared, so a
  // new schema has to be added here too.
  const protort::FileInfo* files[] = {&protort::options::File(),
                                      &proto::common::v1::File(),
                                      &proto::resource::v1::File(),
                                      &metrics::File(),
                                      &trace::File(),
                                      &logs::File()};
  // One pool is filled from our tables and the other from the compiled schema set, so neither can
  // supply a missing definition to the other.
  protort::oracle::Pool ours;
  for (const protort::FileInfo* f : files) ASSERT_NE(ours.Add(*f), nullptr) << f->path;
  protort::oracle::Pool reference;
  ASSERT_TRUE(reference.AddSet(AMBREL_SCHEMA_SET));
  for (const protort::FileInfo* f : files) {
    const gp::FileDescriptor* a = ours.Find(f->path);
    const gp::FileDescriptor* b = reference.Find(f->path);
    // Both look-ups must succeed before the descriptors are dereferenced below.
    ASSERT_TRUE(a != nullptr && b != nullptr) << f->path;
    protort::oracle::ExpectSameSchema(*a, *b);
  }
}

// An independent pool that already holds the files every schema imports.
class DescriptorPoolTest : public ::testing::Test {
 protected:
  // The pointers are set while the fixture is constructed, but a fatal assertion needs a void
  // function, so the check waits until here. If it fails, GoogleTest skips the test body.
  void SetUp() override { ASSERT_TRUE(options_ && common_ && resource_); }

  // Must stay the first member: members are initialised in the order of declaration, and the
  // pointers below come from this pool. It also has to outlive their use, as the pool owns the
  // descriptors. GoogleTest makes a new fixture, and so a new pool, for each test.
  protort::oracle::Pool pool_;
  const gp::FileDescriptor* options_ = pool_.Add(protort::options::File());
  // The resource file imports this one, so the two lines cannot change places.
  const gp::FileDescriptor* common_ = pool_.Add(proto::common::v1::File());
  const gp::FileDescriptor* resource_ = pool_.Add(proto::resource::v1::File());
};

// Builds the metrics file on top of the shared ones, then compares all three with their tables.
// The literal checks after that catch an error which the table and the descriptor built from it
// would have in common.
TEST_F(DescriptorPoolTest, SharedAndMetricSchemas) {
  const auto* file = pool_.Add(metrics::File());
  ASSERT_NE(file, nullptr);
  protort::oracle::ExpectMatches(*common_, proto::common::v1::File());
  protort::oracle::ExpectMatches(*resource_, proto::resource::v1::File());
  protort::oracle::ExpectMatches(*file, metrics::File());

  // Spot checks against the schema itself rather than the tables.
  EXPECT_EQ(resource_->dependency(1), common_);
  EXPECT_EQ(common_->FindMessageTypeByName("AnyValue")->oneof_decl(0)->field_count(), 7);
  EXPECT_TRUE(common_->FindMessageTypeByName("StringKeyValue")->options().deprecated());
  // Fatal on a mismatch, because the next line reads index 13, the last of the 14 messages.
  ASSERT_EQ(file->message_type_count(), 14);
  EXPECT_EQ(file->message_type(13)->name(), "Exemplar");
  EXPECT_EQ(file->enum_type(1)->name(), "DataPointFlags");
  const auto* point = file->FindMessageTypeByName("NumberDataPoint");
  // Descriptors list fields in the order of declaration, not of number: the first field here has
  // number 7.
  EXPECT_EQ(point->field(0)->name(), "attributes");
  EXPECT_EQ(point->field(0)->number(), 7);
  EXPECT_EQ(point->FindFieldByName("start_time_unix_nano")->json_name(), "startTimeUnixNano");
  EXPECT_EQ(point->FindFieldByName("as_int")->type(),
            google::protobuf::FieldDescriptor::TYPE_SFIXED64);
  EXPECT_EQ(point->FindFieldByName("as_int")->containing_oneof()->name(), "value");
  // Types from an imported file are the same descriptor objects within one pool, so comparing
  // pointers is enough.
  EXPECT_EQ(point->FindFieldByName("attributes")->message_type(),
            common_->FindMessageTypeByName("KeyValue"));
  // A reserved number cannot be given to a new field, which keeps old data from being read as
  // something else.
  EXPECT_TRUE(point->IsReservedNumber(1));
  const auto* metric = file->FindMessageTypeByName("Metric");
  for (int n : {4, 6, 8}) EXPECT_TRUE(metric->IsReservedNumber(n)) << n;
  EXPECT_EQ(metric->FindFieldByName("summary")->number(), 11);
  EXPECT_EQ(file->FindMessageTypeByName("ExponentialHistogramDataPoint")->reserved_range_count(),
            0);
  // The nested record is reached by its index in the parent, the same index that ends its
  // descriptor path.
  const auto* buckets =
      file->FindMessageTypeByName("ExponentialHistogramDataPoint")->nested_type(0);
  EXPECT_EQ(buckets->full_name(), "ambrel.proto.metrics.v1.ExponentialHistogramDataPoint.Buckets");
  EXPECT_EQ(buckets->FindFieldByName("bucket_counts")->type(),
            google::protobuf::FieldDescriptor::TYPE_UINT64);
  EXPECT_TRUE(buckets->FindFieldByName("bucket_counts")->is_packed());
  // Compares with the enum at index 0 of the file, which is also the path that EnumDescriptor
  // gives for it.
  EXPECT_EQ(
      file->FindMessageTypeByName("Sum")->FindFieldByName("aggregation_temporality")->enum_type(),
      file->enum_type(0));
}

// Covers the trace and log packages, whose enums differ in form: those of logs are at the top
// level, while those of trace are nested in records.
TEST(SchemasTest, TraceAndLogLookUpsByFullName) {
  const protort::Registry& r = Schemas();
  EXPECT_EQ(r.EnumValueByName("ambrel.proto.trace.v1.Span_SpanKind", "SPAN_KIND_CLIENT"), 3);
  EXPECT_EQ(r.EnumValueByName("ambrel.proto.trace.v1.Status_StatusCode", "STATUS_CODE_OK"), 1);
  EXPECT_EQ(r.EnumValueByName("ambrel.proto.logs.v1.SeverityNumber", "SEVERITY_NUMBER_WARN"), 13);
  EXPECT_EQ(
      r.EnumValueByName("ambrel.proto.logs.v1.LogRecordFlags", "LOG_RECORD_FLAG_TRACE_FLAGS_MASK"),
      255);
  // The unqualified call is found through the namespace of its argument, whose type picks the
  // overload.
  EXPECT_EQ(r.FindEnum("ambrel.proto.trace.v1.Span_SpanKind"),
            &ProtoEnumInfo(trace::Span_SPAN_KIND_SERVER));
  // Enumerations only under their joined names, records only under dotted ones.
  EXPECT_EQ(r.FindEnum("ambrel.proto.trace.v1.Span.SpanKind"), nullptr);
  EXPECT_EQ(r.FindEnum("ambrel.proto.trace.v1.Status.StatusCode"), nullptr);
  EXPECT_EQ(r.FindRecord("ambrel.proto.trace.v1.Span.Link"), &trace::Span_Link::ProtoInfo());
  EXPECT_EQ(r.FindRecord("ambrel.proto.trace.v1.Span.Event"), &trace::Span_Event::ProtoInfo());
  EXPECT_EQ(r.FindRecord("ambrel.proto.trace.v1.Span_Link"), nullptr);
  EXPECT_EQ(r.FindRecord("ambrel.proto.trace.v1.TracesData"), &trace::TracesData::ProtoInfo());
  EXPECT_EQ(r.FindRecord("ambrel.proto.logs.v1.LogsData"), &logs::LogsData::ProtoInfo());
  // Any record of the file would serve here, since their descriptors refer to the same compressed
  // bytes.
  EXPECT_EQ(r.FindFile("ambrel/proto/trace/v1/trace.proto")->compressed_descriptor().data(),
            trace::Status().Descriptor().bytes.data());
  EXPECT_EQ(r.FindFile("ambrel/proto/logs/v1/logs.proto")->compressed_descriptor().data(),
            logs::LogRecord().Descriptor().bytes.data());

  // Each package has its own codec error values.
  EXPECT_NE(trace::ErrIntOverflowTrace(), logs::ErrIntOverflowLogs());
  EXPECT_NE(trace::ErrInvalidLengthTrace(), logs::ErrInvalidLengthLogs());
  EXPECT_NE(trace::ErrUnexpectedEndOfGroupTrace(), logs::ErrUnexpectedEndOfGroupLogs());
  EXPECT_NE(logs::ErrIntOverflowLogs(), metrics::ErrIntOverflowMetrics());
}

// Gives the names in declaration order, so comparing the list checks order and completeness
// together.
std::vector<std::string> FieldNames(const gp::Descriptor& d) {
  std::vector<std::string> names;
  for (int i = 0; i < d.field_count(); ++i) names.push_back(d.field(i)->name());
  return names;
}

// The record at `path` in a gunzipped, parsed descriptor.
const gp::DescriptorProto* RecordAt(const gp::FileDescriptorProto& file,
                                    const std::vector<int>& path) {
  // The first number selects a top-level message, so an empty path has no record to lead to; an
  // index past the end gives null as well.
  if (path.empty() || path[0] >= file.message_type_size()) return nullptr;
  const gp::DescriptorProto* d = &file.message_type(path[0]);
  // Each further number goes one level deeper: {3, 0} in the trace file is Span and then its first
  // nested type, Event.
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] >= d->nested_type_size()) return nullptr;
    d = &d->nested_type(path[i]);
  }
  // The result points into the given file, which must therefore outlive it.
  return d;
}

// Unpacks the compressed descriptor bytes and parses them without a pool, so names and indices can
// be read but types are not linked.
gp::FileDescriptorProto Parse(const protort::DescriptorRef& ref) {
  auto [raw, err] = protort::Gunzip(ref.bytes);
  // This function returns a value, which rules out the fatal ASSERT macros; a failure is recorded
  // and the code goes on to parse what it has.
  EXPECT_FALSE(err) << err.message();
  gp::FileDescriptorProto proto;
  EXPECT_TRUE(proto.ParseFromArray(raw.data(), static_cast<int>(raw.size())));
  return proto;
}

// Does for logs and traces what the metrics test does, then goes from the compressed bytes back to
// the records. Many checks compare descriptor pointers, which works because the files were linked
// in one pool.
TEST_F(DescriptorPoolTest, TraceAndLogSchemas) {
  const auto* log_file = pool_.Add(logs::File());
  const auto* trace_file = pool_.Add(trace::File());
  ASSERT_TRUE(log_file && trace_file);
  protort::oracle::ExpectMatches(*log_file, logs::File());
  protort::oracle::ExpectMatches(*trace_file, trace::File());

  // Spot checks against the schemas themselves rather than the tables.
  for (const gp::FileDescriptor* f : {log_file, trace_file}) {
    // Adds the file's name to failures in this loop, which would otherwise look alike for both
    // files.
    SCOPED_TRACE(f->name());
    EXPECT_EQ(f->syntax(), gp::FileDescriptor::SYNTAX_PROTO3);
    // Fixes the number of imports before they are read by index; the order options, common,
    // resource is part of the check.
    ASSERT_EQ(f->dependency_count(), 3);
    EXPECT_EQ(f->dependency(0), options_);
    EXPECT_EQ(f->dependency(1), common_);
    EXPECT_EQ(f->dependency(2), resource_);
  }
  EXPECT_EQ(log_file->package(), "ambrel.proto.logs.v1");
  EXPECT_EQ(trace_file->package(), "ambrel.proto.trace.v1");

  // Logs.
  ASSERT_EQ(log_file->message_type_count(), 4);
  EXPECT_EQ(log_file->message_type(2)->name(), "InstrumentationLibraryLogs");
  ASSERT_EQ(log_file->enum_type_count(), 2);
  const gp::EnumDescriptor* severity = log_file->enum_type(0);
  EXPECT_EQ(severity->name(), "SeverityNumber");
  // Six levels of four steps make 24, and the unspecified value makes 25. INFO is the third level,
  // so it starts at 1 + 2 * 4 = 9, and index 24 is the last step of FATAL.
  ASSERT_EQ(severity->value_count(), 25);
  EXPECT_EQ(severity->value(24)->name(), "SEVERITY_NUMBER_FATAL4");
  EXPECT_EQ(severity->FindValueByName("SEVERITY_NUMBER_INFO")->number(), 9);
  EXPECT_EQ(log_file->enum_type(1)->FindValueByNumber(255)->name(),
            "LOG_RECORD_FLAG_TRACE_FLAGS_MASK");
  const gp::Descriptor* record = log_file->FindMessageTypeByName("LogRecord");
  EXPECT_EQ(FieldNames(*record),
            (std::vector<std::string>{"time_unix_nano", "severity_number", "severity_text", "name",
                                      "body", "attributes", "dropped_attributes_count", "flags",
                                      "trace_id", "span_id"}));
  EXPECT_EQ(record->FindFieldByName("time_unix_nano")->type(), gp::FieldDescriptor::TYPE_FIXED64);
  // The flags have a fixed width here, whereas the flags of a metric's number point are a varint.
  EXPECT_EQ(record->FindFieldByName("flags")->type(), gp::FieldDescriptor::TYPE_FIXED32);
  EXPECT_EQ(record->FindFieldByName("severity_number")->enum_type(), severity);
  EXPECT_EQ(record->FindFieldByName("severity_number")->json_name(), "severityNumber");
  EXPECT_EQ(record->FindFieldByName("body")->message_type(),
            common_->FindMessageTypeByName("AnyValue"));
  EXPECT_TRUE(record->FindFieldByName("attributes")->is_repeated());
  EXPECT_EQ(record->FindFieldByName("span_id")->number(), 10);
  // The schema sees plain bytes; the identifier class is a matter of the C++ record only.
  EXPECT_EQ(record->FindFieldByName("span_id")->type(), gp::FieldDescriptor::TYPE_BYTES);
  EXPECT_EQ(log_file->FindMessageTypeByName("ResourceLogs")
                ->FindFieldByName("instrumentation_library_logs")
                ->json_name(),
            "instrumentationLibraryLogs");

  // Trace.
  ASSERT_EQ(trace_file->message_type_count(), 5);
  // The file has no enums of its own at the top level: SpanKind belongs to Span and StatusCode to
  // Status.
  EXPECT_EQ(trace_file->enum_type_count(), 0);
  const gp::Descriptor* span = trace_file->message_type(3);
  ASSERT_EQ(span->name(), "Span");
  EXPECT_EQ(
      FieldNames(*span),
      (std::vector<std::string>{"trace_id", "span_id", "trace_state", "parent_span_id", "name",
                                "kind", "start_time_unix_nano", "end_time_unix_nano", "attributes",
                                "dropped_attributes_count", "events", "dropped_events_count",
                                "links", "dropped_links_count", "status"}));
  // Span numbers its 15 fields without gaps in declaration order, from trace_id at 1 to status at
  // 15.
  for (int i = 0; i < span->field_count(); ++i) EXPECT_EQ(span->field(i)->number(), i + 1);
  ASSERT_EQ(span->nested_type_count(), 2);
  EXPECT_EQ(span->nested_type(0)->full_name(), "ambrel.proto.trace.v1.Span.Event");
  EXPECT_EQ(span->nested_type(1)->full_name(), "ambrel.proto.trace.v1.Span.Link");
  ASSERT_EQ(span->enum_type_count(), 1);
  // Protobuf's full name has a dot between record and enum, while our registry files the same enum
  // as Span_SpanKind.
  EXPECT_EQ(span->enum_type(0)->full_name(), "ambrel.proto.trace.v1.Span.SpanKind");
  EXPECT_EQ(span->FindFieldByName("kind")->enum_type(), span->enum_type(0));
  EXPECT_EQ(span->FindFieldByName("parent_span_id")->json_name(), "parentSpanId");
  EXPECT_EQ(span->FindFieldByName("events")->message_type(), span->nested_type(0));
  EXPECT_TRUE(span->FindFieldByName("links")->is_repeated());
  EXPECT_EQ(span->FindFieldByName("status")->message_type(), trace_file->message_type(4));
  EXPECT_EQ(span->FindFieldByName("status")->is_repeated(), false);
  EXPECT_EQ(trace_file->FindMessageTypeByName("ResourceSpans")
                ->FindFieldByName("resource")
                ->message_type(),
            resource_->FindMessageTypeByName("Resource"));
  const gp::Descriptor* status = trace_file->message_type(4);
  EXPECT_EQ(status->name(), "Status");
  EXPECT_EQ(FieldNames(*status), (std::vector<std::string>{"message", "code"}));
  ASSERT_EQ(status->reserved_range_count(), 1);
  // Descriptor ranges are half open, so start 1 and end 2 reserve the number 1 alone.
  EXPECT_EQ(status->reserved_range(0)->start, 1);
  EXPECT_EQ(status->reserved_range(0)->end, 2) << "exclusive end";
  EXPECT_TRUE(status->IsReservedNumber(1));
  EXPECT_FALSE(status->IsReservedNumber(2));
  const gp::EnumDescriptor* code = status->enum_type(0);
  EXPECT_EQ(code->full_name(), "ambrel.proto.trace.v1.Status.StatusCode");
  EXPECT_EQ(code->FindValueByName("STATUS_CODE_OK")->number(), 1);
  EXPECT_EQ(code->FindValueByName("STATUS_CODE_ERROR")->number(), 2);
  EXPECT_EQ(status->FindFieldByName("code")->enum_type(), code);
  for (const gp::FileDescriptor* f : {log_file, trace_file}) {
    // Visits the top-level messages only; nested ones such as Span.Event are not part of this
    // check.
    for (int i = 0; i < f->message_type_count(); ++i) {
      EXPECT_EQ(f->message_type(i)->oneof_decl_count(), 0) << f->message_type(i)->name();
    }
  }

  // What Descriptor and EnumDescriptor hand out leads to the record itself.
  const gp::FileDescriptorProto trace_proto = Parse(trace::Span_Event().Descriptor());
  // The path comes from the record and the bytes from its file, so a wrong index would lead to a
  // message with another name.
  const gp::DescriptorProto* event = RecordAt(trace_proto, trace::Span_Event().Descriptor().path);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->name(), "Event");
  // An enum nested in a record has a path of two numbers: the index of the record, then the index
  // of the enum within it.
  const std::vector<int> kind_path = EnumDescriptor(trace::Span_SPAN_KIND_CLIENT).path;
  ASSERT_EQ(kind_path.size(), 2u);
  // Only the first number goes to RecordAt, which yields Span; the second indexes the record's
  // enums, not its nested messages.
  EXPECT_EQ(RecordAt(trace_proto, {kind_path[0]})->enum_type(kind_path[1]).name(), "SpanKind");
  const gp::FileDescriptorProto log_proto = Parse(logs::LogRecord().Descriptor());
  EXPECT_EQ(log_proto.name(), "ambrel/proto/logs/v1/logs.proto");
  // LogRecord is the last of four top-level messages, so its path is the single number 3.
  EXPECT_EQ(RecordAt(log_proto, logs::LogRecord().Descriptor().path)->name(), "LogRecord");
}

}  // namespace
}  // namespace ambrel::protogen
