// The expected-metrics files of the scraper tests hold what a scrape of the
// mock databases yields: the seven metrics, each database's values being the
// first database's plus its position in the list.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "internal/scrapertest/compare.h"
#include "internal/scrapertest/golden/golden.h"
#include "model/pdata/metrics.h"

namespace ambrel::postgresqlreceiver {
namespace {

// One row describes a metric and the numbers its points take, so that Want can build the expected
// data without a literal for each point.
struct MetricSpec {
  const char* name;
  const char* description;
  const char* unit;
  bool monotonic;
  // Per-table metrics: the attribute key and its values, whose points take
  // the numbers from `first` on, table by table. Otherwise one point per
  // database with the value `first`.
  const char* key = nullptr;
  // The list only refers to its strings' array, which lives as long as kMetrics because the table
  // is brace-initialised at namespace scope. A MetricSpec returned from a function would be left
  // with a dangling list.
  std::initializer_list<const char*> values = {};
  int64_t first = 0;
};

const MetricSpec kMetrics[] = {
    {"postgresql.backends", "The number of backends.", "1", false, nullptr, {}, 3},
    {"postgresql.commits", "The number of commits.", "1", true, nullptr, {}, 1},
    {"postgresql.rollbacks", "The number of rollbacks.", "1", true, nullptr, {}, 2},
    {"postgresql.db_size", "The database disk usage.", "By", false, nullptr, {}, 4},
    {"postgresql.rows",
     "The number of rows in the database.",
     "1",
     false,
     "state",
     {"live", "dead"},
     7},
    {"postgresql.operations",
     "The number of db row operations.",
     "1",
     true,
     "operation",
     {"ins", "upd", "del", "hot_upd"},
     39},
    {"postgresql.blocks_read",
     "The number of blocks read.",
     "1",
     true,
     "source",
     {"heap_read", "heap_hit", "idx_read", "idx_hit", "toast_read", "toast_hit", "tidx_read",
      "tidx_hit"},
     19},
};

// Builds one resource with one library that holds all the metrics; the databases differ only in
// the attributes and values of their points. No timestamps are set.
pdata::Metrics Want(const std::vector<std::string>& databases) {
  pdata::Metrics md = pdata::NewMetrics();
  auto ilm = md.ResourceMetrics().AppendEmpty().InstrumentationLibraryMetrics().AppendEmpty();
  ilm.InstrumentationLibrary().SetName("ambreld/postgresql");
  for (const MetricSpec& spec : kMetrics) {
    pdata::Metric m = ilm.Metrics().AppendEmpty();
    m.SetName(spec.name);
    m.SetDescription(spec.description);
    m.SetUnit(spec.unit);
    m.SetDataType(pdata::MetricDataTypeSum);
    m.Sum().SetAggregationTemporality(pdata::MetricAggregationTemporalityCumulative);
    m.Sum().SetIsMonotonic(spec.monotonic);
    const auto points = m.Sum().DataPoints();
    for (size_t i = 0; i < databases.size(); ++i) {
      // Zero for the first database, so "vorn" has 3 backends, "kelda" 4 and "strommel" 5.
      const int64_t offset = static_cast<int64_t>(i);
      if (spec.key == nullptr) {
        auto dp = points.AppendEmpty();
        dp.Attributes().InsertString("database", databases[i]);
        dp.SetIntVal(spec.first + offset);
        continue;
      }
      // Declared outside the table loop, so the count runs on from one table to the next. Rows of
      // the first database are live 7 and dead 8 for table1, then 9 and 10 for table2; the second
      // database starts again at 8.
      int64_t value = spec.first + offset;
      for (const char* table : {"public.table1", "public.table2"}) {
        for (const char* v : spec.values) {
          auto dp = points.AppendEmpty();
          dp.Attributes().InsertString("database", databases[i]);
          dp.Attributes().InsertString("table", table);
          dp.Attributes().InsertString(spec.key, v);
          dp.SetIntVal(value++);
        }
      }
    }
  }
  return md;
}

// A database yields 4 single points plus 2 tables times 2 row states, 4 operations and 8 block
// sources: 4 + 4 + 8 + 16 = 32, and three databases give 96.
TEST(ExpectedFilesTest, HoldTheMetricsOfTheMockDatabases) {
  const struct {
    const char* path;
    std::vector<std::string> databases;
    int64_t points;
  } files[] = {
      {"testdata/scraper/vorn/expected.json", {"vorn"}, 32},
      {"testdata/scraper/multiple/expected.json", {"vorn", "kelda", "strommel"}, 96},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    auto [md, err] = golden::ReadMetrics(f.path);
    ASSERT_FALSE(err) << err.message();
    // The count is written by hand rather than taken from Want, so a slip in the generator cannot
    // hide a file with too few or too many points.
    EXPECT_EQ(md.DataPointCount(), f.points);
    const Error diff = scrapertest::CompareMetrics(Want(f.databases), md);
    EXPECT_FALSE(diff) << diff.message();
  }
}

}  // namespace
}  // namespace ambrel::postgresqlreceiver
