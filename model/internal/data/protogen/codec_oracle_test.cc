// The binary codec checked against an independent implementation of the
// encoding: the system's protobuf library, reading and writing dynamic
// messages built from the descriptors that the schemas emit.
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/resource/v1/resource.pb.h"
#include "model/internal/data/protogen/testing/trees.h"
#include "model/internal/data/protogen/trace/v1/trace.pb.h"
#include "platform/protort/options.h"
#include "platform/protort/testing/codec_testing.h"
#include "platform/protort/testing/oracle.h"
#include "platform/protort/testing/test_schema.h"

namespace ambrel::protogen {
namespace {

namespace gp = google::protobuf;
using protort::test::ToHex;

class CodecOracleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pool_ = new protort::oracle::Pool();
    for (const protort::FileInfo* f :
         {&protort::options::File(), &proto::common::v1::File(), &proto::resource::v1::File(),
          &proto::metrics::v1::File(), &proto::trace::v1::File(), &proto::logs::v1::File(),
          &protort::test::File()}) {
      ASSERT_NE(pool_->Add(*f), nullptr) << f->path;
    }
    factory_ = new gp::DynamicMessageFactory(&pool_->pool());
  }
  static void TearDownTestSuite() {
    delete factory_;
    delete pool_;
  }

  static std::unique_ptr<gp::Message> NewMessage(std::string_view full_name) {
    const gp::Descriptor* d = pool_->pool().FindMessageTypeByName(std::string(full_name));
    EXPECT_NE(d, nullptr) << full_name;
    return std::unique_ptr<gp::Message>(factory_->GetPrototype(d)->New());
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

  static protort::oracle::Pool* pool_;
  static gp::DynamicMessageFactory* factory_;
};

protort::oracle::Pool* CodecOracleTest::pool_ = nullptr;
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
