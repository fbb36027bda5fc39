/*
 * Pins the exact text that filterQueryByDatabases builds, mostly from the base queries of
 * queries.h, by comparing whole strings: a change of spacing, placeholder numbering or clause
 * order fails a case.
 */
#include "receiver/postgresqlreceiver/queries.h"

#include <gtest/gtest.h>

#include <string>

namespace ambrel::postgresqlreceiver {
namespace {

TEST(QueriesTest, FilterAddsPlaceholdersGroupingAndTheSemicolon) {
  struct Case {
    std::string_view base;
    std::size_t databases;
    GroupBy group_by;
    std::string query;
  };
  // The counts 0, 1, 2 and 11 cover no clause, one placeholder without a comma, the comma between
  // two, and a placeholder number of two digits. kDatabaseSizeQuery brings its own WHERE, so its
  // clause must join with AND.
  const Case cases[] = {
      {kCommitsAndRollbacksQuery, 0, GroupBy::kNone,
       "SELECT datname, xact_commit, xact_rollback FROM pg_stat_database;"},
      {kBackendsQuery, 0, GroupBy::kDatabase,
       "SELECT datname, count(*) as count from pg_stat_activity GROUP BY datname;"},
      {kDatabaseSizeQuery, 0, GroupBy::kNone,
       "SELECT datname, pg_database_size(datname) FROM pg_catalog.pg_database "
       "WHERE datistemplate = false;"},
      {kCommitsAndRollbacksQuery, 2, GroupBy::kNone,
       "SELECT datname, xact_commit, xact_rollback FROM pg_stat_database "
       "WHERE datname IN ($1,$2);"},
      {kDatabaseSizeQuery, 2, GroupBy::kNone,
       "SELECT datname, pg_database_size(datname) FROM pg_catalog.pg_database "
       "WHERE datistemplate = false AND datname IN ($1,$2);"},
      {kBackendsQuery, 1, GroupBy::kDatabase,
       "SELECT datname, count(*) as count from pg_stat_activity WHERE datname IN ($1) "
       "GROUP BY datname;"},
      {kBackendsQuery, 11, GroupBy::kDatabase,
       "SELECT datname, count(*) as count from pg_stat_activity "
       "WHERE datname IN ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11) GROUP BY datname;"},
      // Only the upper-case keyword counts as a WHERE clause.
      {"SELECT datname FROM t where x", 1, GroupBy::kNone,
       "SELECT datname FROM t where x WHERE datname IN ($1);"},
  };
  for (const Case& c : cases) {
    // No trace names the case; the two query texts that a failed comparison prints tell which one
    // it was.
    EXPECT_EQ(filterQueryByDatabases(c.base, c.databases, c.group_by), c.query);
  }
}

}  // namespace
}  // namespace ambrel::postgresqlreceiver
