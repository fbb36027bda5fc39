/*
 * Checks the conversion of canned query rows into statistics rows, first for rows that scan and
 * then for rows that do not. Both tests use the same two field names, so with one key column a row
 * must have exactly three cells.
 */
#include "receiver/postgresqlreceiver/metricstat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ambrel::postgresqlreceiver {
namespace {

using ::testing::ElementsAre;
using Cells = std::vector<std::vector<std::optional<std::string>>>;

constexpr std::string_view kTwoFields[] = {"live", "dead"};

TEST(MetricStatTest, RowsBecomeStatsByPosition) {
  // The column names do not matter: the fields are named by position.
  const sql::Rows cross_database =
      sql::CannedRows({"datname", "a", "?column?"}, Cells{{"vorn", "1", "2"}, {"it's", "-3", "4"}});
  // The row carries its own database in the first cell, so the argument "ignored" must not show up
  // in the result.
  auto [stats, err] = MetricStatsFromRows(cross_database, "ignored", kDatabaseColumn, kTwoFields);
  ASSERT_FALSE(err) << err.message();
  EXPECT_THAT(stats, ElementsAre(MetricStat{"vorn", "", {{"live", "1"}, {"dead", "2"}}},
                                 MetricStat{"it's", "", {{"live", "-3"}, {"dead", "4"}}}));

  const sql::Rows per_table =
      sql::CannedRows({"table", "live", "dead"}, Cells{{"public.orders", "8", "5"}});
  // Without a database column the argument "kelda" fills `database`, and the first cell becomes
  // the table.
  auto [tables, table_err] = MetricStatsFromRows(per_table, "kelda", kTableColumn, kTwoFields);
  ASSERT_FALSE(table_err) << table_err.message();
  ASSERT_THAT(tables,
              ElementsAre(MetricStat{"kelda", "public.orders", {{"live", "8"}, {"dead", "5"}}}));
  ASSERT_NE(tables[0].Find("dead"), nullptr);
  EXPECT_EQ(*tables[0].Find("dead"), "5");
  EXPECT_EQ(tables[0].Find("hot_upd"), nullptr);

  // No rows is a success with an empty result, not an error.
  auto [none, none_err] = MetricStatsFromRows(sql::CannedRows({"table", "live", "dead"}, {}),
                                              "kelda", kTableColumn, kTwoFields);
  EXPECT_FALSE(none_err);
  EXPECT_TRUE(none.empty());
}

TEST(MetricStatTest, AScanFailureGivesNoRowsAtAll) {
  struct Case {
    std::string desc;
    sql::Rows rows;
    KeyColumns key_columns;
  };
  // In the first case a good row is already converted when the second one fails, so an empty
  // result shows that partial work is dropped. The last two cases have four and two columns
  // against the three expected.
  Case cases[] = {
      {"NULL database after good rows",
       sql::CannedRows({"datname", "a", "b"}, Cells{{"vorn", "1", "2"}, {std::nullopt, "3", "4"}}),
       kDatabaseColumn},
      {"NULL field", sql::CannedRows({"datname", "a", "b"}, Cells{{"vorn", "1", std::nullopt}}),
       kDatabaseColumn},
      {"a column too many",
       sql::CannedRows({"datname", "a", "b", "c"}, Cells{{"vorn", "1", "2", "3"}}),
       kDatabaseColumn},
      {"a column too few", sql::CannedRows({"table", "live"}, Cells{{"public.t", "1"}}),
       kTableColumn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    auto [stats, err] = MetricStatsFromRows(c.rows, "vorn", c.key_columns, kTwoFields);
    EXPECT_TRUE(err);
    EXPECT_TRUE(stats.empty());
  }
}

}  // namespace
}  // namespace ambrel::postgresqlreceiver
