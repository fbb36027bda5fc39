/*
 * Builds canned statistics rows and sets up the mock client and factory that serve them. The
 * factory makes one double for the server and one for each database, and each double is told which
 * calls to expect according to its role. Values are a fixed base number plus the database's
 * position in the list, so a test can work out the expected numbers and tell databases apart.
 */
#include "receiver/postgresqlreceiver/client_mock.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace ambrel::postgresqlreceiver {

namespace {

using ::testing::_;
using ::testing::Return;

struct CannedField {
  std::string_view key;
  int base;
};

// One row whose every value is the field's base number plus `offset`.
MetricStat CannedRow(const std::string& database, std::string table,
                     std::initializer_list<CannedField> fields, int offset) {
  MetricStat row{database, std::move(table), {}};
  row.stats.reserve(fields.size());
  // Values are stored as decimal text: base 7 with offset 1 gives "8".
  for (const CannedField& f : fields)
    row.stats.emplace_back(f.key, std::to_string(f.base + offset));
  return row;
}

// One row per database of the list, the one at position j with values
// base + j.
std::vector<MetricStat> PerDatabase(const std::vector<std::string>& databases,
                                    std::initializer_list<CannedField> fields) {
  std::vector<MetricStat> rows;
  rows.reserve(databases.size());
  for (std::size_t j = 0; j < databases.size(); ++j) {
    // The table name is empty because these rows describe a whole database. For the second
    // database (j = 1), xact_commit is 1 + 1, stored as "2".
    rows.push_back(CannedRow(databases[j], "", fields, static_cast<int>(j)));
  }
  return rows;
}

}  // namespace

// The index shifts all values of both tables alike: at index 2, "live" is "9" for table1 and "11"
// for table2.
std::vector<MetricStat> CannedDatabaseTableMetrics(const std::string& database, int index) {
  return {
      CannedRow(database, "public.table1",
                {{"live", 7}, {"dead", 8}, {"ins", 39}, {"upd", 40}, {"del", 41}, {"hot_upd", 42}},
                index),
      CannedRow(database, "public.table2",
                {{"live", 9}, {"dead", 10}, {"ins", 43}, {"upd", 44}, {"del", 45}, {"hot_upd", 46}},
                index),
  };
}

std::vector<MetricStat> CannedBlocksReadByTable(const std::string& database, int index) {
  return {
      CannedRow(database, "public.table1",
                {{"heap_read", 19},
                 {"heap_hit", 20},
                 {"idx_read", 21},
                 {"idx_hit", 22},
                 {"toast_read", 23},
                 {"toast_hit", 24},
                 {"tidx_read", 25},
                 {"tidx_hit", 26}},
                index),
      CannedRow(database, "public.table2",
                {{"heap_read", 27},
                 {"heap_hit", 28},
                 {"idx_read", 29},
                 {"idx_hit", 30},
                 {"toast_read", 31},
                 {"toast_hit", 32},
                 {"tidx_read", 33},
                 {"tidx_hit", 34}},
                index),
  };
}

std::vector<MetricStat> CannedCommitsAndRollbacks(const std::vector<std::string>& databases) {
  return PerDatabase(databases, {{"xact_commit", 1}, {"xact_rollback", 2}});
}

std::vector<MetricStat> CannedDatabaseSize(const std::vector<std::string>& databases) {
  return PerDatabase(databases, {{"db_size", 4}});
}

std::vector<MetricStat> CannedBackends(const std::vector<std::string>& databases) {
  return PerDatabase(databases, {{"count", 3}});
}

void mockClient::initMocks(const std::string& database, const std::vector<std::string>& databases,
                           int index) {
  using Rows = Result<std::vector<MetricStat>>;
  // WillRepeatedly without Times accepts zero calls too, so a test need not close the client or
  // run all the queries.
  EXPECT_CALL(*this, Close()).WillRepeatedly(Return(Error()));
  // An empty name selects the server role. A per-database double returns before the server
  // expectations are set, so under StrictMock a cross-database query sent to it fails the test,
  // and the reverse holds for the server double.
  if (!database.empty()) {
    EXPECT_CALL(*this, getDatabaseTableMetrics(_))
        .WillRepeatedly(Return(Rows(CannedDatabaseTableMetrics(database, index))));
    EXPECT_CALL(*this, getBlocksReadByTable(_))
        .WillRepeatedly(Return(Rows(CannedBlocksReadByTable(database, index))));
    return;
  }
  EXPECT_CALL(*this, listDatabases(_))
      .WillRepeatedly(Return(Result<std::vector<std::string>>(databases)));
  // The list serves as an equality matcher, so the same names in another order do not match.
  EXPECT_CALL(*this, getCommitsAndRollbacks(_, databases))
      .WillRepeatedly(Return(Rows(CannedCommitsAndRollbacks(databases))));
  EXPECT_CALL(*this, getDatabaseSize(_, databases))
      .WillRepeatedly(Return(Rows(CannedDatabaseSize(databases))));
  EXPECT_CALL(*this, getBackends(_, databases))
      .WillRepeatedly(Return(Rows(CannedBackends(databases))));
}

mockClientFactory::mockClientFactory() {
  // gMock also runs this default action after reporting an unexpected call, so the code under test
  // receives an error that names the database.
  ON_CALL(*this, getClient(_, _)).WillByDefault([](const Config&, const std::string& database) {
    return Result<std::shared_ptr<client>>(
        errors::New("mockClientFactory: no client for database \"" + database + "\""));
  });
}

void mockClientFactory::initMocks(const std::vector<std::string>& databases) {
  auto add = [&](const std::string& name, int index) {
    auto mock = std::make_shared<::testing::StrictMock<mockClient>>();
    mock->initMocks(name, databases, index);
    // The action keeps its own copy of the shared pointer, so repeated calls for one name give the
    // same double. This must come before the move below, which leaves mock empty.
    EXPECT_CALL(*this, getClient(_, name))
        .WillRepeatedly(Return(Result<std::shared_ptr<client>>(mock)));
    clients[name] = std::move(mock);
  };
  // The server double ignores the index, so 0 is only a filler.
  add("", 0);
  // The index is the same position that PerDatabase uses as its offset, so the second database has
  // offset 1 in both its table rows and its server rows.
  for (std::size_t i = 0; i < databases.size(); ++i) add(databases[i], static_cast<int>(i));
}

}  // namespace ambrel::postgresqlreceiver
