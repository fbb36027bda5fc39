/*
 * Checks reading, scanning and index checks against results built in memory, so no server is
 * needed. Most of the work rests on the three rows of Databases: one is plain, one holds quoting
 * characters and an empty text, and one has a NULL. The NULL comes in the last row, so a loop that
 * scans the table succeeds twice before it fails.
 */
#include "platform/sql/rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ambrel::sql {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

Rows Databases() {
  return CannedRows({"datname", "size"}, {{"vorn", "8192"}, {"it's\\", ""}, {std::nullopt, "42"}});
}

TEST(RowsTest, ScansCellsInRowOrder) {
  const Rows rows = Databases();
  ASSERT_EQ(rows.NumColumns(), 2);
  ASSERT_EQ(rows.NumRows(), 3);
  EXPECT_EQ(rows.ColumnName(1), "size");

  std::vector<std::string> cells(2);
  std::vector<std::vector<std::string>> read;
  for (const Row& row : rows) {
    // The third row starts with NULL, so its scan fails and ends the loop with two rows read.
    if (Error err = row.Scan(cells)) break;
    read.push_back(cells);
  }
  EXPECT_THAT(read, ElementsAre(ElementsAre("vorn", "8192"), ElementsAre("it's\\", "")));

  std::string name, size;
  // This overload takes separate strings and goes through ScanInto; an Error that tests false
  // means success.
  ASSERT_FALSE(rows[0].Scan(name, size));
  EXPECT_EQ(name, "vorn");
  EXPECT_EQ(size, "8192");
}

TEST(RowsTest, NullAndEmptyAreTold) {
  const Rows rows = Databases();
  EXPECT_FALSE(rows[1].IsNull(1));
  EXPECT_EQ(rows[1].Text(1), "");
  EXPECT_TRUE(rows[2].IsNull(0));
  EXPECT_EQ(rows[2].Text(0), "");
}

TEST(RowsTest, ScanFailsOnNullOrColumnCountAndLeavesCellsUntouched) {
  const Rows rows = Databases();
  struct Case {
    const char* name;
    int row;
    std::size_t cells;
    const char* message;
  };
  // Row 2 with two cells passes the count check and so reaches the NULL check. The other cases use
  // row 0, which has no NULL, so the count alone makes them fail.
  const Case cases[] = {
      {"null cell", 2, 2, "sql: column 0 (\"datname\") is NULL, not a text"},
      {"too few cells", 0, 1, "sql: cannot scan a row of 2 columns into 1 text"},
      {"too many cells", 0, 3, "sql: cannot scan a row of 2 columns into 3 texts"},
      {"no cells", 0, 0, "sql: cannot scan a row of 2 columns into 0 texts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> cells(c.cells, "untouched");
    const Error err = rows[c.row].Scan(cells);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(), c.message);
    EXPECT_EQ(cells, std::vector<std::string>(c.cells, "untouched"));
  }
  std::string one = "untouched";
  EXPECT_THAT(rows[0].Scan(one).message(), HasSubstr("2 columns into 1 text"));
  EXPECT_EQ(one, "untouched");
}

TEST(RowsTest, EmptyResults) {
  const Rows none;
  EXPECT_EQ(none.NumColumns(), 0);
  EXPECT_TRUE(none.empty());
  // Both iterators hold a null result and row 0, so a loop over a default Rows runs zero times.
  EXPECT_EQ(none.begin(), none.end());

  Rows columns_only = CannedRows({"datname"}, {});
  EXPECT_EQ(columns_only.NumColumns(), 1);
  EXPECT_TRUE(columns_only.empty());

  Rows closed = Databases();
  closed.Close();
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(closed.NumColumns(), 0);
}

TEST(RowsDeathTest, IndexOutOfRangeAborts) {
  const Rows rows = Databases();
  // With three rows, 3 is the first index past the end.
  EXPECT_DEATH((void)rows[3], "row index out of range");
  EXPECT_DEATH((void)rows[0].Text(2), "column index out of range");
}

}  // namespace
}  // namespace ambrel::sql
