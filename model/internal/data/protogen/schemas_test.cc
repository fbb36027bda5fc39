#include "model/internal/data/protogen/schemas.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/resource/v1/resource.pb.h"
#include "platform/protort/options.h"
#include "platform/protort/testing/oracle.h"

namespace ambrel::protogen {
namespace {

namespace metrics = proto::metrics::v1;

TEST(SchemasTest, RegistrationOrder) {
  std::vector<std::string> names;
  for (const protort::Registry::Entry& e : Schemas().entries()) names.emplace_back(e.name);
  const std::string m = "ambrel.proto.metrics.v1.";
  const std::string c = "ambrel.proto.common.v1.";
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
                   }));
}

TEST(SchemasTest, LookUpsByFullName) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([] { EnsureSchemasRegistered(); });
  for (auto& t : threads) t.join();

  const protort::Registry& r = Schemas();
  EXPECT_EQ(r.EnumValueByName("ambrel.proto.metrics.v1.AggregationTemporality",
                              "AGGREGATION_TEMPORALITY_DELTA"),
            1);
  EXPECT_EQ(r.EnumValueByName("ambrel.proto.metrics.v1.DataPointFlags", "FLAG_NONE"), 0);
  EXPECT_EQ(r.FindRecord("ambrel.proto.metrics.v1.ExponentialHistogramDataPoint.Buckets"),
            &metrics::ExponentialHistogramDataPoint_Buckets::ProtoInfo());
  EXPECT_EQ(r.FindRecord("ambrel.proto.metrics.v1.ExponentialHistogramDataPoint_Buckets"), nullptr);
  EXPECT_EQ(r.FindRecord("ambrel.proto.common.v1.AnyValue"),
            &proto::common::v1::AnyValue::ProtoInfo());
  EXPECT_EQ(r.FindFile("ambrel/proto/resource/v1/resource.proto")->compressed_descriptor().data(),
            proto::resource::v1::Resource().Descriptor().bytes.data());
}

TEST(SchemasTest, DescriptorsBuildInAnIndependentPool) {
  protort::oracle::Pool pool;
  const auto* options = pool.Add(protort::options::File());
  const auto* common = pool.Add(proto::common::v1::File());
  const auto* resource = pool.Add(proto::resource::v1::File());
  const auto* file = pool.Add(metrics::File());
  ASSERT_TRUE(options && common && resource && file);
  protort::oracle::ExpectMatches(*common, proto::common::v1::File());
  protort::oracle::ExpectMatches(*resource, proto::resource::v1::File());
  protort::oracle::ExpectMatches(*file, metrics::File());

  // Spot checks against the schema itself rather than the tables.
  EXPECT_EQ(resource->dependency(1), common);
  EXPECT_EQ(common->FindMessageTypeByName("AnyValue")->oneof_decl(0)->field_count(), 7);
  EXPECT_TRUE(common->FindMessageTypeByName("StringKeyValue")->options().deprecated());
  ASSERT_EQ(file->message_type_count(), 14);
  EXPECT_EQ(file->message_type(13)->name(), "Exemplar");
  EXPECT_EQ(file->enum_type(1)->name(), "DataPointFlags");
  const auto* point = file->FindMessageTypeByName("NumberDataPoint");
  EXPECT_EQ(point->field(0)->name(), "attributes");
  EXPECT_EQ(point->field(0)->number(), 7);
  EXPECT_EQ(point->FindFieldByName("start_time_unix_nano")->json_name(), "startTimeUnixNano");
  EXPECT_EQ(point->FindFieldByName("as_int")->type(),
            google::protobuf::FieldDescriptor::TYPE_SFIXED64);
  EXPECT_EQ(point->FindFieldByName("as_int")->containing_oneof()->name(), "value");
  EXPECT_EQ(point->FindFieldByName("attributes")->message_type(),
            common->FindMessageTypeByName("KeyValue"));
  EXPECT_TRUE(point->IsReservedNumber(1));
  const auto* metric = file->FindMessageTypeByName("Metric");
  for (int n : {4, 6, 8}) EXPECT_TRUE(metric->IsReservedNumber(n)) << n;
  EXPECT_EQ(metric->FindFieldByName("summary")->number(), 11);
  EXPECT_EQ(file->FindMessageTypeByName("ExponentialHistogramDataPoint")->reserved_range_count(),
            0);
  const auto* buckets =
      file->FindMessageTypeByName("ExponentialHistogramDataPoint")->nested_type(0);
  EXPECT_EQ(buckets->full_name(), "ambrel.proto.metrics.v1.ExponentialHistogramDataPoint.Buckets");
  EXPECT_EQ(buckets->FindFieldByName("bucket_counts")->type(),
            google::protobuf::FieldDescriptor::TYPE_UINT64);
  EXPECT_TRUE(buckets->FindFieldByName("bucket_counts")->is_packed());
  EXPECT_EQ(
      file->FindMessageTypeByName("Sum")->FindFieldByName("aggregation_temporality")->enum_type(),
      file->enum_type(0));
}

}  // namespace
}  // namespace ambrel::protogen
