// The binary codec checked against an independent implementation of the
// encoding: the system's protobuf library, reading and writing dynamic
// messages built from protoc's compilation of the schema sources written by
// hand from the schema description (testdata/), so that a wrong field number,
// type or packing in our tables shows as a difference. The runtime's own test
// schema has no hand-written source; its messages come from its descriptor.
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/field_comparator.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "model/awire/decoder.h"
#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/resource/v1/resource.pb.h"
#include "model/internal/data/protogen/testing/documents.h"
#include "model/internal/data/protogen/testing/trees.h"
#include "model/internal/data/protogen/trace/v1/trace.pb.h"
#include "platform/protort/options.h"
#include "platform/protort/testing/codec_testing.h"
#include "platform/protort/testing/oracle.h"
#include "platform/protort/testing/test_schema.h"
#include "platform/text/base64.h"
#include "platform/text/hex.h"

namespace ambrel::protogen {
namespace {

namespace gp = google::protobuf;
using protort::test::ToHex;

// The document as the library's JSON reader takes it: identifiers, which
// ours reads as hexadecimal text, are bytes fields there, in base64.
std::string ForLibrary(std::string_view doc) {
  static const std::regex id(R"re("(traceId|spanId|parentSpanId)":"([0-9a-fA-F]*)")re");
  std::string out;
  std::string rest(doc);
  std::smatch m;
  while (std::regex_search(rest, m, id)) {
    auto [bytes, err] = text::HexDecode(m[2].str());
    EXPECT_FALSE(err) << m[2].str();
    out += m.prefix().str() + "\"" + m[1].str() + "\":\"" + text::Base64Encode(bytes) + "\"";
    rest = m.suffix().str();
  }
  return out + rest;
}

class CodecOracleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    reference_ = new protort::oracle::Pool();
    ASSERT_TRUE(reference_->AddSet(AMBREL_SCHEMA_SET));
    test_schema_ = new protort::oracle::Pool();
    for (const protort::FileInfo* f : {&protort::options::File(), &protort::test::File()}) {
      ASSERT_NE(test_schema_->Add(*f), nullptr) << f->path;
    }
    factory_ = new gp::DynamicMessageFactory();
  }
  static void TearDownTestSuite() {
    delete factory_;
    delete test_schema_;
    delete reference_;
  }

  static std::unique_ptr<gp::Message> NewMessage(std::string_view full_name) {
    const std::string name(full_name);
    const gp::Descriptor* d = reference_->pool().FindMessageTypeByName(name);
    if (d == nullptr) d = test_schema_->pool().FindMessageTypeByName(name);
    EXPECT_NE(d, nullptr) << full_name;
    return std::unique_ptr<gp::Message>(factory_->GetPrototype(d)->New());
  }

  // Whether the library kept a field it does not know anywhere in `m`: a
  // field that ours wrote under a number or wire type the schema does not
  // give it.
  static bool HasUnknownFields(const gp::Message& m) {
    const gp::Reflection* r = m.GetReflection();
    if (!r->GetUnknownFields(m).empty()) return true;
    std::vector<const gp::FieldDescriptor*> fields;
    r->ListFields(m, &fields);
    for (const gp::FieldDescriptor* f : fields) {
      if (f->cpp_type() != gp::FieldDescriptor::CPPTYPE_MESSAGE) continue;
      if (f->is_repeated()) {
        for (int i = 0; i < r->FieldSize(m, f); ++i) {
          if (HasUnknownFields(r->GetRepeatedMessage(m, f, i))) return true;
        }
      } else if (HasUnknownFields(r->GetMessage(m, f))) {
        return true;
      }
    }
    return false;
  }

  // How the library's bytes compare with ours. The library writes a one-of
  // member at its own number, ours at the number of the one-of's highest
  // member; the library leaves empty identifiers out, ours writes them.
  enum class Bytes { kSame, kSameLength, kAny };

  // Ours encodes, the library parses and writes it again (the same bytes,
  // or the same fields in another order); ours reads the library's bytes
  // back into an equal record; and what ours writes of that record the
  // library reads as the same message.
  template <class R>
  static void ExpectAgreement(const R& record, Bytes expect = Bytes::kSame) {
    SCOPED_TRACE(R::ProtoInfo().full_name);
    auto [ours, err] = record.Marshal();
    ASSERT_FALSE(err);
    auto message = NewMessage(R::ProtoInfo().full_name);
    ASSERT_TRUE(message->ParseFromArray(ours.data(), static_cast<int>(ours.size())));
    EXPECT_FALSE(HasUnknownFields(*message)) << message->DebugString();
    const std::string theirs = message->SerializeAsString();
    if (expect == Bytes::kSame) {
      EXPECT_EQ(ToHex({reinterpret_cast<const uint8_t*>(theirs.data()), theirs.size()}),
                ToHex(ours));
    } else if (expect == Bytes::kSameLength) {
      EXPECT_EQ(theirs.size(), ours.size());
    }
    R back;
    ASSERT_FALSE(back.Unmarshal({reinterpret_cast<const uint8_t*>(theirs.data()), theirs.size()}));
    EXPECT_EQ(back, record);
    auto again = NewMessage(R::ProtoInfo().full_name);
    const auto reencoded = back.Marshal().value;
    ASSERT_TRUE(again->ParseFromArray(reencoded.data(), static_cast<int>(reencoded.size())));
    EXPECT_TRUE(gp::util::MessageDifferencer::Equals(*message, *again));
  }

  // One document read by both JSON readers into records of both codecs: what
  // ours writes, the library reads as what it read itself, with no field it
  // does not know; what the library writes, ours reads as what it read itself.
  template <class R>
  static void ExpectDocumentAgreement(std::string_view doc) {
    SCOPED_TRACE(R::ProtoInfo().full_name);
    R record;
    ASSERT_EQ(awire::JSONDecoder{}.Unmarshal(doc, record), Error());
    auto expected = NewMessage(R::ProtoInfo().full_name);
    const auto status = gp::util::JsonStringToMessage(ForLibrary(doc), expected.get());
    ASSERT_TRUE(status.ok()) << status.ToString();

    auto [ours, err] = record.Marshal();
    ASSERT_FALSE(err);
    auto parsed = NewMessage(R::ProtoInfo().full_name);
    ASSERT_TRUE(parsed->ParseFromArray(ours.data(), static_cast<int>(ours.size())));
    EXPECT_FALSE(HasUnknownFields(*parsed)) << parsed->DebugString();
    gp::util::DefaultFieldComparator floats;
    floats.set_treat_nan_as_equal(true);
    gp::util::MessageDifferencer differ;
    differ.set_field_comparator(&floats);
    // Our records always hold their embedded records; an absent one is empty.
    differ.set_message_field_comparison(gp::util::MessageDifferencer::EQUIVALENT);
    std::string diff;
    differ.ReportDifferencesToString(&diff);
    EXPECT_TRUE(differ.Compare(*expected, *parsed)) << diff;

    const std::string theirs = expected->SerializeAsString();
    R back;
    ASSERT_EQ(back.Unmarshal({reinterpret_cast<const uint8_t*>(theirs.data()), theirs.size()}),
              Error());
    EXPECT_EQ(back, record);
  }

  static protort::oracle::Pool* reference_;
  static protort::oracle::Pool* test_schema_;
  static gp::DynamicMessageFactory* factory_;
};

protort::oracle::Pool* CodecOracleTest::reference_ = nullptr;
protort::oracle::Pool* CodecOracleTest::test_schema_ = nullptr;
gp::DynamicMessageFactory* CodecOracleTest::factory_ = nullptr;

TEST_F(CodecOracleTest, WholeTreesOfEverySchema) {
  ExpectAgreement(testing::SampleMetrics(), Bytes::kSameLength);  // float values
  ExpectAgreement(testing::SampleTraces());
  ExpectAgreement(testing::SampleLogs());
  ExpectAgreement(testing::NumberPoints(2500, 3), Bytes::kSameLength);

  proto::metrics::v1::NumberDataPoint p;
  p.Value = proto::metrics::v1::NumberDataPoint_AsInt{-3};
  p.Exemplars.emplace_back();
  p.Exemplars.back().Value = proto::metrics::v1::Exemplar_AsInt{4};
  p.Exemplars.back().SpanId = data::SpanID({1, 2, 3, 4, 5, 6, 7, 8});
  p.Exemplars.back().TraceId = data::TraceID({1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8});
  ExpectAgreement(p);  // the highest members: the same bytes
  p.Value = proto::metrics::v1::NumberDataPoint_AsDouble{2};
  ExpectAgreement(p, Bytes::kSameLength);
}

TEST_F(CodecOracleTest, FullDocumentsAgreeWithTheSchemaSources) {
  ExpectDocumentAgreement<proto::metrics::v1::MetricsData>(testing::FullMetricsDocument());
  ExpectDocumentAgreement<proto::trace::v1::TracesData>(testing::FullTracesDocument());
  ExpectDocumentAgreement<proto::logs::v1::LogsData>(testing::FullLogsDocument());
}

TEST_F(CodecOracleTest, EveryKindOfField) {
  protort::test::Sample s;
  s.Text = "t";
  s.Blob = protort::Slice<uint8_t>{0, 1};
  s.Flag = true;
  s.I64 = -5;
  s.U64 = ~uint64_t{0};
  s.F64 = 7;
  s.Sf64 = -8;
  s.D = -0.5;
  s.U32 = 4294967295u;
  s.F32 = 14;
  s.F = -1.5f;
  s.I32 = -2147483647 - 1;
  s.S64 = -9223372036854775807 - 1;
  s.Color = protort::test::Color_COLOR_DEEP;
  s.Leaf.Name = "embedded";
  s.Leaf.Offset = -2147483647 - 1;
  s.Leaves.push_back(std::make_unique<protort::test::Leaf>());
  s.InlineLeaves.emplace_back();
  s.Counts = protort::Slice<uint64_t>{0, ~uint64_t{0}};
  s.Bounds = protort::Slice<double>{-0.0, 1e300};
  s.Id.id = {1, 2, 3, 4};
  s.Choice = protort::test::Sample_B{protort::Slice<uint8_t>{9}};
  s.Inner.Mode = protort::test::Sample_Inner_MODE_B;
  ExpectAgreement(s);
  s.Choice = protort::test::Sample_Dv{0};
  ExpectAgreement(s, Bytes::kSameLength);
  s.Choice = protort::test::Sample_S{""};
  ExpectAgreement(s);
}

TEST_F(CodecOracleTest, EmptyIdentifiersAreWrittenButMeanTheSame) {
  // The library leaves empty bytes fields out; ours writes identifiers
  // always. Both read each other's form as the same record.
  proto::metrics::v1::Exemplar e;
  e.Value = proto::metrics::v1::Exemplar_AsInt{3};
  ExpectAgreement(e, Bytes::kAny);
  proto::trace::v1::Span span;
  ExpectAgreement(span, Bytes::kAny);
}

}  // namespace
}  // namespace ambrel::protogen
