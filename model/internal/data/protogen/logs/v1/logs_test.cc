/*
 * Checks the logs records and enumerations as a program meets them in memory: names and numbers,
 * getters on new and null records, text form, reset, deep copy, and the field descriptions that
 * the codecs use. The tests share no mutable state; each builds its own values. Descriptor checks
 * compare data pointers with the one File() hands out, which confirms that the bytes are shared
 * and not merely equal.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/internal/data/protogen/logs/v1/logs.pb.h"

namespace ambrel::proto::logs::v1 {
namespace {

using protort::OrZero;

TEST(LogsEnumsTest, SeverityTextWithDecimalFallback) {
  struct Case {
    int32_t value;
    std::string text;
  };
  // Besides named values there are three outside the table: 25 is one past the end, and the
  // negative numbers keep their sign down to INT32_MIN, whose magnitude does not fit in an
  // int32_t.
  const Case cases[] = {
      {0, "SEVERITY_NUMBER_UNSPECIFIED"},
      {1, "SEVERITY_NUMBER_TRACE"},
      {8, "SEVERITY_NUMBER_DEBUG4"},
      {9, "SEVERITY_NUMBER_INFO"},
      {10, "SEVERITY_NUMBER_INFO2"},
      {13, "SEVERITY_NUMBER_WARN"},
      {17, "SEVERITY_NUMBER_ERROR"},
      {21, "SEVERITY_NUMBER_FATAL"},
      {24, "SEVERITY_NUMBER_FATAL4"},
      {25, "25"},
      {-3, "-3"},
      {INT32_MIN, "-2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(String(static_cast<SeverityNumber>(c.value)), c.text) << c.value;
  }

  // The tables hold every level, numbered from 0 without gaps.
  ASSERT_EQ(SeverityNumber_name.size(), 25u);
  // Equal sizes together with the loop below show that the two maps are inverses: 25 entries for 0
  // to 24, each name leading back to its own number.
  ASSERT_EQ(SeverityNumber_value.size(), 25u);
  for (int32_t n = 0; n <= 24; ++n) {
    const auto name = SeverityNumber_name.Find(n);
    ASSERT_TRUE(name.has_value()) << n;
    EXPECT_EQ(SeverityNumber_value.Find(*name), n);
  }
  EXPECT_EQ(SeverityNumber_value.Find("SEVERITY_NUMBER_WARN"), 13);
  // Lookup is exact: the first level of a group carries no digit 1, and letter case counts.
  EXPECT_EQ(SeverityNumber_value.Find("SEVERITY_NUMBER_INFO1"), std::nullopt);
  EXPECT_EQ(SeverityNumber_value.Find("severity_number_info"), std::nullopt);

  const protort::DescriptorRef d = EnumDescriptor(SeverityNumber_SEVERITY_NUMBER_INFO);
  EXPECT_EQ(d.path, std::vector<int>{0});
  EXPECT_EQ(d.bytes.data(), File().compressed_descriptor().data());
}

TEST(LogsEnumsTest, FlagsTablesNameTheMask) {
  EXPECT_EQ(LogRecordFlags_name.size(), 2u);
  EXPECT_EQ(LogRecordFlags_name.Find(0), "LOG_RECORD_FLAG_UNSPECIFIED");
  EXPECT_EQ(LogRecordFlags_name.Find(255), "LOG_RECORD_FLAG_TRACE_FLAGS_MASK");
  // 1 is a bit inside the mask and not an entry of its own, so it has no name.
  EXPECT_EQ(LogRecordFlags_name.Find(1), std::nullopt);
  EXPECT_EQ(LogRecordFlags_value.Find("LOG_RECORD_FLAG_TRACE_FLAGS_MASK"), 255);
  EXPECT_EQ(LogRecordFlags_LOG_RECORD_FLAG_TRACE_FLAGS_MASK, 255);

  LogRecord r;
  r.Flags = 256;  // no mask applied
  EXPECT_EQ(r.GetFlags(), 256u);
  r.Flags = UINT32_MAX;
  EXPECT_EQ(r.GetFlags(), UINT32_MAX);
}

TEST(LogRecordsTest, NewRecordIsZero) {
  const LogRecord r;
  EXPECT_EQ(r.GetTimeUnixNano(), 0u);
  EXPECT_EQ(r.GetSeverityNumber(), SeverityNumber_SEVERITY_NUMBER_UNSPECIFIED);
  EXPECT_EQ(r.GetSeverityText(), "");
  EXPECT_EQ(r.GetName(), "");
  EXPECT_EQ(r.GetBody().GetValue().index(), 0u) << "a body with no value set";
  EXPECT_TRUE(r.GetAttributes().empty());
  EXPECT_EQ(r.GetDroppedAttributesCount(), 0u);
  EXPECT_EQ(r.GetFlags(), 0u);
  EXPECT_TRUE(r.TraceId.IsEmpty());
  EXPECT_TRUE(r.SpanId.IsEmpty());
  EXPECT_EQ(r.String(), "");
}

TEST(LogRecordsTest, GettersOfNullRecordsGiveZeroValues) {
  EXPECT_TRUE(OrZero(static_cast<const LogsData*>(nullptr)).GetResourceLogs().empty());

  // OrZero turns the null pointer into a reference to a zero record, so the getters below run on a
  // real object.
  const auto& rl = OrZero(static_cast<const ResourceLogs*>(nullptr));
  EXPECT_EQ(rl.GetResource(), resource::v1::Resource());
  EXPECT_TRUE(rl.GetInstrumentationLibraryLogs().empty());
  EXPECT_EQ(rl.GetSchemaUrl(), "");

  const auto& ill = OrZero(static_cast<const InstrumentationLibraryLogs*>(nullptr));
  EXPECT_EQ(ill.GetInstrumentationLibrary(), common::v1::InstrumentationLibrary());
  EXPECT_TRUE(ill.GetLogRecords().empty());
  EXPECT_EQ(ill.GetSchemaUrl(), "");

  const auto& r = OrZero(static_cast<const LogRecord*>(nullptr));
  EXPECT_EQ(r, LogRecord());
  EXPECT_EQ(r.GetSeverityNumber(), SeverityNumber_SEVERITY_NUMBER_UNSPECIFIED);
  EXPECT_EQ(r.GetBody().GetValue().index(), 0u);
  EXPECT_EQ(r.GetTimeUnixNano() + r.GetDroppedAttributesCount() + r.GetFlags(), 0u);
  EXPECT_EQ(r.GetSeverityText() + r.GetName(), "");
  EXPECT_TRUE(r.GetAttributes().empty());
  EXPECT_EQ(protort::TextString(static_cast<const LogRecord*>(nullptr)), "<nil>");
}

TEST(LogRecordsTest, TextResetAndCopy) {
  LogsData data;
  data.ResourceLogs.push_back(std::make_unique<ResourceLogs>());
  // This reference and the two below point into records that data owns, so they must not be used
  // after data.Reset().
  auto& rl = *data.ResourceLogs[0];
  rl.SchemaUrl = "s";
  rl.InstrumentationLibraryLogs.push_back(std::make_unique<InstrumentationLibraryLogs>());
  auto& lib = *rl.InstrumentationLibraryLogs[0];
  lib.LogRecords.push_back(std::make_unique<LogRecord>());
  LogRecord& r = *lib.LogRecords[0];
  r.TimeUnixNano = 5;
  r.SeverityNumber = SeverityNumber_SEVERITY_NUMBER_ERROR2;
  r.Body.Value = common::v1::AnyValue_StringValue{"b"};
  r.Flags = 1;
  r.SpanId = data::SpanID({0, 0, 0, 0, 0, 0, 0, 2});
  // Fields that still hold zero, such as severity_text, leave no trace in the text, and neither
  // does the empty trace id. The span id's bytes appear as escapes.
  EXPECT_EQ(data.String(),
            "resource_logs { instrumentation_library_logs { log_records { time_unix_nano: 5 "
            "severity_number: SEVERITY_NUMBER_ERROR2 body { string_value: \"b\" } flags: 1 "
            "span_id: \"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\" } } schema_url: \"s\" }");

  LogsData copy;
  data.CopyTo(copy);
  EXPECT_EQ(copy, data);
  EXPECT_NE(copy.ResourceLogs[0].get(), data.ResourceLogs[0].get()) << "a deep copy";

  // r is the record inside data, so clearing it changes data while the deep copy keeps the old
  // values; hence the two differ afterwards.
  r.Reset();
  EXPECT_EQ(r, LogRecord());
  EXPECT_NE(copy, data);
  data.Reset();
  // Capacity 0 shows that Reset gives up the list's storage too; clear() alone would leave the
  // capacity as it was.
  EXPECT_EQ(data.ResourceLogs.capacity(), 0u);
}

TEST(LogRecordsTest, DescriptorPaths) {
  struct Case {
    protort::DescriptorRef ref;
    std::vector<int> path;
  };
  // A path holds the record's position among the file's top-level records, counted from the batch
  // record at 0.
  const Case cases[] = {
      {LogsData().Descriptor(), {0}},
      {ResourceLogs().Descriptor(), {1}},
      {InstrumentationLibraryLogs().Descriptor(), {2}},
      {LogRecord().Descriptor(), {3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.ref.path, c.path);
    EXPECT_EQ(c.ref.bytes.data(), File().compressed_descriptor().data());
  }
}

TEST(LogRecordsTest, FieldPropertiesForTheCodecs) {
  using protort::Type;
  using protort::WireType;
  const protort::RecordInfo& info = LogRecord::ProtoInfo();
  struct Case {
    std::string_view field;
    int32_t number;
    Type type;
    WireType wire;
  };
  // The names mix schema spelling and camel case because FindField accepts both. The identifiers
  // count as bytes here although the record stores them as custom types.
  const Case cases[] = {
      {"timeUnixNano", 1, Type::kFixed64, WireType::kFixed64},
      {"severity_number", 2, Type::kEnum, WireType::kVarint},
      {"body", 5, Type::kMessage, WireType::kBytes},
      {"dropped_attributes_count", 7, Type::kUint32, WireType::kVarint},
      {"flags", 8, Type::kFixed32, WireType::kFixed32},
      {"traceId", 9, Type::kBytes, WireType::kBytes},
      {"span_id", 10, Type::kBytes, WireType::kBytes},
  };
  for (const Case& c : cases) {
    const protort::FieldInfo* f = info.FindField(c.field);
    ASSERT_NE(f, nullptr) << c.field;
    EXPECT_EQ(f->number, c.number) << c.field;
    EXPECT_EQ(f->type, c.type) << c.field;
    EXPECT_EQ(f->wire_type(), c.wire) << c.field;
  }
  EXPECT_EQ(info.FindField("severityNumber")->enumeration().full_name,
            "ambrel.proto.logs.v1.SeverityNumber");
  EXPECT_EQ(info.FindField("trace_id")->custom_type, "ambrel::data::TraceID");
  EXPECT_EQ(info.FindField("span_id")->custom_type, "ambrel::data::SpanID");
  EXPECT_TRUE(info.FindField("body")->non_nullable);
  // An unknown name gives null, so a caller has to check the result before using it.
  EXPECT_EQ(info.FindField("trace_state"), nullptr);
}

TEST(LogRecordsTest, CodecErrors) {
  EXPECT_EQ(ErrInvalidLengthLogs().message(), "proto: negative length found during unmarshaling");
  EXPECT_EQ(ErrIntOverflowLogs().message(), "proto: integer overflow");
  EXPECT_EQ(ErrUnexpectedEndOfGroupLogs().message(), "proto: unexpected end of group");
  EXPECT_EQ(ErrIntOverflowLogs(), ErrIntOverflowLogs()) << "one value, made once";
  // The overflow errors of two packages are unequal, so a caller can tell which package's reader
  // failed.
  EXPECT_NE(ErrIntOverflowLogs(), common::v1::ErrIntOverflowCommon());
  EXPECT_NE(ErrInvalidLengthLogs(), resource::v1::ErrInvalidLengthResource());
}

}  // namespace
}  // namespace ambrel::proto::logs::v1
