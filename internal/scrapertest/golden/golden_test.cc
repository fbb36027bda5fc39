/*
 * Checks the reading of expected-metrics files from disk: one document is read and followed down
 * to a single point, and three failures are checked for an error and a null root. The fixture
 * writes each document to a temporary file and deletes it after the test.
 */
#include "internal/scrapertest/golden/golden.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>

namespace ambrel::golden {
namespace {

// Writes a document to a file of its own, removed at the end of the test.
class ReadMetricsTest : public ::testing::Test {
 protected:
  // The path depends only on the process, so a second call in one test overwrites the first file;
  // each document must be read before the next is written.
  std::string Write(std::string_view doc) {
    path_ = ::testing::TempDir() + "golden_test_" + std::to_string(::getpid()) + ".json";
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // path is returned.
    std::ofstream(path_, std::ios::binary) << doc;
    return path_;
  }
  void TearDown() override {
    // The path is empty when a test wrote nothing.
    if (!path_.empty()) ::unlink(path_.c_str());
  }

 private:
  std::string path_;
};

TEST_F(ReadMetricsTest, ReadsTheBatch) {
  auto [md, err] = ReadMetrics(Write(R"({"resourceMetrics":[{"resource":{},
    "instrumentationLibraryMetrics":[{"instrumentationLibrary":{"name":"ambreld/postgresql"},
    "metrics":[{"name":"postgresql.commits","sum":{"aggregationTemporality":2,"isMonotonic":true,
      "dataPoints":[{"attributes":[{"key":"database","value":{"stringValue":"vorn"}}],
                     "asInt":"1"}]}}]}]}]})"));
  ASSERT_FALSE(err) << err.message();
  ASSERT_EQ(md.ResourceMetrics().Len(), 1);
  const auto ilm = md.ResourceMetrics().At(0).InstrumentationLibraryMetrics().At(0);
  EXPECT_EQ(ilm.InstrumentationLibrary().Name(), "ambreld/postgresql");
  const auto sum = ilm.Metrics().At(0).Sum();
  EXPECT_EQ(sum.AggregationTemporality(), pdata::MetricAggregationTemporalityCumulative);
  EXPECT_TRUE(sum.IsMonotonic());
  // The document holds this integer as the JSON string "1".
  EXPECT_EQ(sum.DataPoints().At(0).IntVal(), 1);
  EXPECT_EQ(sum.DataPoints().At(0).Attributes().Get("database").first.StringVal(), "vorn");
}

TEST_F(ReadMetricsTest, FailuresGiveNoBatch) {
  auto [missing, err] = ReadMetrics("testdata/none/expected.json");
  EXPECT_EQ(err.message(), "open testdata/none/expected.json: No such file or directory");
  EXPECT_EQ(missing.orig, nullptr);

  auto [unknown, uerr] = ReadMetrics(Write(R"({"resourceMetrics":[{"bogus":1}]})"));
  EXPECT_EQ(uerr.message(), R"(unknown field "bogus" in v1.ResourceMetrics)");
  EXPECT_EQ(unknown.orig, nullptr);

  // The document ends inside the array.
  auto [truncated, terr] = ReadMetrics(Write(R"({"resourceMetrics":[)"));
  EXPECT_TRUE(terr);
  EXPECT_EQ(truncated.orig, nullptr);
}

}  // namespace
}  // namespace ambrel::golden
