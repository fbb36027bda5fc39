// The SQL client against the real server of scripts/with-postgres.sh, whose
// AMBREL_PG_* variables say where it is and what it holds.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sql/db.h"
#include "platform/sql/testing/psql.h"
#include "platform/sql/testing/server.h"
#include "platform/text/numbers.h"
#include "receiver/postgresqlreceiver/client.h"
#include "receiver/postgresqlreceiver/queries.h"

namespace ambrel::postgresqlreceiver {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// The name holds a single quote and a backslash, the two characters that need care both in SQL
// literals and in connection strings. Using it as a database name sends it through both.
constexpr const char* kQuotedDatabase = "quote'and\\backslash";
using sql::testing::Table;

// Keeps the order and any repeats, so a matcher on the result also notices a database that was
// reported twice.
std::vector<std::string> DatabasesOf(const std::vector<MetricStat>& stats) {
  std::vector<std::string> names;
  for (const MetricStat& stat : stats) names.push_back(stat.database);
  return names;
}

// A loopback port that nothing listens on: one the system just handed out
// and that was closed again at once.
std::string ClosedLoopbackPort() {
  // The port in `addr` stays 0, which asks the system to pick a free one at `bind`.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Writes the chosen port back into `addr`, in network byte order, hence the `ntohs` below.
  EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ::close(fd);
  return std::to_string(ntohs(addr.sin_port));
}

// Reads the server's coordinates anew for each test and builds clients, raw sessions and psql
// calls from them. The raw sessions and psql give the tests a view of the server that does not
// pass through the client's query methods.
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto [server, err] = sql::testing::TestServerFromEnvironment();
    // A fatal failure here makes googletest skip the test body, so tests can rely on the members
    // below being filled.
    if (err) GTEST_FAIL() << err.message();
    server_ = server;
    host_ = server.host;
    port_ = server.port;
    socket_dir_ = server.socket_dir;
    user_ = server.user;
    password_ = server.password;
    databases_ = server.databases;
  }

  // Settings for `database` over TCP or over the Unix socket; the server
  // has no TLS.
  postgreSQLConfig Settings(const std::string& database, const std::string& transport = "tcp") {
    // For a socket directory "/tmp/pg" and port "5433", the "unix" transport gets the endpoint
    // "tmp/pg:5433"; the leading slash is cut off here.
    postgreSQLConfig cfg;
    cfg.username = user_;
    cfg.password = password_;
    cfg.database = database;
    cfg.address.Transport = transport;
    // The client puts "/" before the host of the "unix" transport.
    cfg.address.Endpoint = (transport == "unix" ? socket_dir_.substr(1) : host_) + ":" + port_;
    // Without this the client insists on TLS and every connection fails, as the last two cases of
    // the failed-connections test show.
    cfg.tls.Insecure = true;
    return cfg;
  }

  // Success here does not mean that the server can be reached: a closed port or a wrong password
  // shows up only at the first query.
  std::shared_ptr<postgreSQLClient> NewClient(const postgreSQLConfig& cfg) {
    auto [c, err] = newPostgreSQLClient(cfg);
    EXPECT_FALSE(err) << err.message();
    return c;
  }

  // A session of its own on `database`, connected when this returns.
  sql::DB Session(const std::string& database) {
    auto [conninfo, err] = ConnectionString(Settings(database));
    EXPECT_FALSE(err) << err.message();
    auto [db, open_err] = sql::DB::Open(conninfo);
    EXPECT_FALSE(open_err) << open_err.message();
    // The round trip proves that the connection is up, so the server already counts this session
    // among the backends of `database`.
    EXPECT_FALSE(db.Query(Background(), "SELECT 1").err);
    // `db` is a structured binding, which a return statement does not move implicitly; a plain
    // `return db` would ask for a copy.
    return std::move(db);
  }

  // What psql prints for `sql` on `database`.
  Table Psql(const std::string& database, const std::string& sql) {
    auto [rows, err] = sql::testing::Psql(server_, database, sql);
    EXPECT_FALSE(err) << err.message();
    return rows;
  }

  // Kept whole because `Psql` passes it on; the strings below are the parts that the tests and
  // `Settings` use.
  sql::testing::TestServer server_;
  std::string host_, port_, socket_dir_, user_, password_;
  std::vector<std::string> databases_;
};

TEST_F(ClientTest, PerTableOperationsReturnTheSeededStatistics) {
  // Must follow the column order of `kBlocksReadByTableQuery` after its first column, the table
  // name, since the psql rows are matched to these names by position.
  constexpr std::string_view kBlockFields[] = {"heap_read",  "heap_hit",  "idx_read",  "idx_hit",
                                               "toast_read", "toast_hit", "tidx_read", "tidx_hit"};
  struct Case {
    std::string database;
    int scale;
  };
  // Each database went through the same activity, multiplied by its scale. In `public.orders` at
  // scale 1, 10 inserts less 2 deletes leave 8 live rows, and 3 updates plus 2 deletes leave 5
  // dead ones; "kelda" at scale 2 therefore shows 16 and 10.
  const Case cases[] = {{"vorn", 1}, {"kelda", 2}, {kQuotedDatabase, 3}};
  for (const std::string transport : {"tcp", "unix"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(transport + " " + c.database);
      // The statistics are texts, so the expected numbers are turned into texts as well.
      auto n = [&](int times) { return std::to_string(times * c.scale); };
      std::shared_ptr<postgreSQLClient> client = NewClient(Settings(c.database, transport));
      auto [tables, err] = client->getDatabaseTableMetrics(Background());
      EXPECT_FALSE(err) << err.message();
      EXPECT_THAT(tables, UnorderedElementsAre(MetricStat{c.database,
                                                          "public.orders",
                                                          {{"live", n(8)},
                                                           {"dead", n(5)},
                                                           {"ins", n(10)},
                                                           {"upd", n(3)},
                                                           {"del", n(2)},
                                                           {"hot_upd", n(3)}}},
                                               MetricStat{c.database,
                                                          "sales.items",
                                                          {{"live", n(3)},
                                                           {"dead", n(1)},
                                                           {"ins", n(4)},
                                                           {"upd", "0"},
                                                           {"del", n(1)},
                                                           {"hot_upd", "0"}}}));

      // How many blocks were read or found in the cache is not fixed by the seeding, so the
      // expected figures come from running the same query through psql.
      std::vector<MetricStat> from_psql;
      for (const auto& row : Psql(c.database, std::string(kBlocksReadByTableQuery))) {
        // Guards the `row[i + 1]` below: one table name and eight figures make nine columns.
        ASSERT_EQ(row.size(), 1 + std::size(kBlockFields));
        // The reference stays valid because the vector grows again only in the next round, after
        // the last use of `stat`.
        MetricStat& stat = from_psql.emplace_back(MetricStat{c.database, row[0], {}});
        for (std::size_t i = 0; i < std::size(kBlockFields); ++i) {
          stat.stats.emplace_back(kBlockFields[i], row[i + 1]);
        }
      }
      // One row for each of the two seeded tables; it also guards the access to the first element
      // in the next check.
      ASSERT_EQ(from_psql.size(), 2u);
      EXPECT_NE(*from_psql[0].Find("heap_hit"), "0");  // the figures are not all zeros
      auto [blocks, blocks_err] = client->getBlocksReadByTable(Background());
      EXPECT_FALSE(blocks_err) << blocks_err.message();
      EXPECT_THAT(blocks, UnorderedElementsAreArray(from_psql));
      EXPECT_FALSE(client->Close());
    }
  }

  // The server's default database (the user's) has no tables.
  std::shared_ptr<postgreSQLClient> client = NewClient(Settings(""));
  auto [tables, err] = client->getDatabaseTableMetrics(Background());
  EXPECT_FALSE(err) << err.message();
  EXPECT_THAT(tables, IsEmpty());
  auto [blocks, blocks_err] = client->getBlocksReadByTable(Background());
  EXPECT_FALSE(blocks_err) << blocks_err.message();
  EXPECT_THAT(blocks, IsEmpty());
}

TEST_F(ClientTest, ListsExactlyTheSeededDatabases) {
  for (const std::string transport : {"tcp", "unix"}) {
    SCOPED_TRACE(transport);
    std::shared_ptr<postgreSQLClient> client = NewClient(Settings("", transport));
    auto [names, err] = client->listDatabases(Background());
    EXPECT_FALSE(err) << err.message();
    // The match is exact apart from the order, so an additional database, such as a template,
    // would fail it.
    EXPECT_THAT(names, UnorderedElementsAreArray(databases_));
  }
}

TEST_F(ClientTest, FilteredQueriesGiveExactlyTheNamedDatabasesWhateverTheStringSyntax) {
  // Names that would change a query written with literals, and names of no
  // database.
  const std::vector<std::string> filter = {kQuotedDatabase, "vorn", "vorn' OR 'x'='x", "kelda\\",
                                           "nope"};
  // Of the five names only these two exist. Pasted into a literal, the third would turn the
  // condition into one that is true for every row, and the backslash of the fourth would escape
  // the closing quote when `standard_conforming_strings` is off.
  const std::vector<std::string> named = {kQuotedDatabase, "vorn"};
  // Sessions on the named databases, so that they have backends.
  sql::DB quoted_session = Session(kQuotedDatabase);
  // Both sessions have to stay open until the end of the test, and nothing else may connect to
  // these databases, because the backends check expects a count of exactly 1 for each. The probe,
  // the client and psql therefore use the user's own database.
  sql::DB vorn_session = Session("vorn");

  // Read once and compared in both rounds, so nothing in this test may write to the two databases.
  Table sizes = Psql(user_, "SELECT datname, pg_database_size(datname) FROM pg_database");
  std::erase_if(sizes, [&](const auto& row) { return std::ranges::count(named, row[0]) == 0; });

  for (const char* setting : {"on", "off"}) {
    SCOPED_TRACE(std::string("standard_conforming_strings ") + setting);
    // libpq passes PGOPTIONS to every session it opens that sets no options.
    const std::string options = std::string("-c standard_conforming_strings=") + setting;
    // Has to come before the probe and the client of this round are made, since the variable takes
    // effect only when a session is opened.
    ASSERT_EQ(::setenv("PGOPTIONS", options.c_str(), 1), 0);
    // Shows that the setting really reaches new sessions; otherwise both rounds could run under
    // the server's default unnoticed.
    sql::DB probe = Session(user_);
    auto [shown, show_err] = probe.Query(Background(), "SHOW standard_conforming_strings");
    ASSERT_FALSE(show_err) << show_err.message();
    ASSERT_EQ(shown[0].Text(0), setting);

    // Made anew in each round so that its connections are opened under the current setting.
    std::shared_ptr<postgreSQLClient> client = NewClient(Settings(""));
    auto [commits, commits_err] = client->getCommitsAndRollbacks(Background(), filter);
    EXPECT_FALSE(commits_err) << commits_err.message();
    EXPECT_THAT(DatabasesOf(commits), UnorderedElementsAreArray(named));
    for (const MetricStat& stat : commits) {
      ASSERT_EQ(stat.stats.size(), 2u);
      EXPECT_EQ(stat.stats[0].first, "xact_commit");
      EXPECT_EQ(stat.stats[1].first, "xact_rollback");
      // The number of commits differs from run to run, so only its sign is checked. Rollbacks may
      // well be 0, so for them it is enough that the text is a number.
      EXPECT_GT(text::ParseInt(stat.stats[0].second).value, 0);
      EXPECT_FALSE(text::ParseInt(stat.stats[1].second).err);
      EXPECT_TRUE(stat.table.empty());
    }

    auto [backends, backends_err] = client->getBackends(Background(), filter);
    EXPECT_FALSE(backends_err) << backends_err.message();
    EXPECT_THAT(backends, UnorderedElementsAre(MetricStat{kQuotedDatabase, "", {{"count", "1"}}},
                                               MetricStat{"vorn", "", {{"count", "1"}}}));

    std::vector<MetricStat> expected_sizes;
    for (const auto& row : sizes) expected_sizes.push_back({row[0], "", {{"db_size", row[1]}}});
    auto [db_sizes, sizes_err] = client->getDatabaseSize(Background(), filter);
    EXPECT_FALSE(sizes_err) << sizes_err.message();
    EXPECT_THAT(db_sizes, UnorderedElementsAreArray(expected_sizes));
    // The variable belongs to the whole process and would otherwise reach the sessions of later
    // tests too.
    ASSERT_EQ(::unsetenv("PGOPTIONS"), 0);
  }
}

TEST_F(ClientTest, UnfilteredQueriesCoverEveryDatabaseAndFailOnNullNames) {
  std::shared_ptr<postgreSQLClient> client = NewClient(Settings(""));
  // An empty list lifts the filter instead of selecting nothing.
  auto [sizes, sizes_err] = client->getDatabaseSize(Background(), {});
  EXPECT_FALSE(sizes_err) << sizes_err.message();
  EXPECT_THAT(DatabasesOf(sizes), UnorderedElementsAreArray(databases_));

  // The server's own processes and its shared objects have rows without a
  // database: the whole query fails rather than giving a part of it.
  for (auto get : {&postgreSQLClient::getCommitsAndRollbacks, &postgreSQLClient::getBackends}) {
    // `std::shared_ptr` has no `->*` operator, so the client is dereferenced first and the method
    // applied with `.*`.
    auto [stats, err] = ((*client).*get)(Background(), {});
    EXPECT_EQ(err.message(), "sql: column 0 (\"datname\") is NULL, not a text");
    EXPECT_THAT(stats, IsEmpty());
  }
}

TEST_F(ClientTest, NamesWithNulBytesAreRefused) {
  std::shared_ptr<postgreSQLClient> client = NewClient(Settings(""));
  // The explicit length 5 keeps the NUL and the two letters after it; built from the literal
  // alone, the string would end at "vo". The valid name in front shows that one bad name refuses
  // the whole call.
  const std::vector<std::string> filter = {"vorn", std::string("vo\0rn", 5)};
  auto [stats, err] = client->getDatabaseSize(Background(), filter);
  EXPECT_EQ(err.message(), "database name \"vo\\x00rn\" holds a NUL byte");
  EXPECT_THAT(stats, IsEmpty());
}

TEST_F(ClientTest, FailedConnectionsGiveClearErrorsWithoutThePassword) {
  // Holds a quote and a backslash, so it reaches the server as a wrong password only if the
  // connection string escapes it properly.
  const std::string wrong = "wr'ong\\pw";
  struct Case {
    std::string desc;
    postgreSQLConfig cfg;
    std::string message;
  };
  std::vector<Case> cases = {
      {"wrong password", Settings(""), "password authentication failed for user \"ambrel\""},
      {"wrong password over the socket", Settings("", "unix"),
       "password authentication failed for user \"ambrel\""},
      {"closed port", Settings(""), "Connection refused"},
      {"missing database", Settings("nope"), "database \"nope\" does not exist"},
      {"missing socket directory", Settings("", "unix"), "No such file or directory"},
      {"full verification", Settings(""), "server does not support SSL"},
      {"TLS without verification", Settings(""), "server does not support SSL"},
  };
  // The cases are adjusted by position, so adding or moving one in the table means changing the
  // indexes here. Case 3, the missing database, needs no adjustment.
  cases[0].cfg.password = wrong;
  cases[1].cfg.password = wrong;
  cases[2].cfg.address.Endpoint = "127.0.0.1:" + ClosedLoopbackPort();
  cases[4].cfg.address.Endpoint = socket_dir_.substr(1) + "/none:" + port_;
  // Resetting the record clears `Insecure`, so the client demands TLS. The server offers none, and
  // the connection must fail instead of going on in plain text.
  cases[5].cfg.tls = {};
  cases[6].cfg.tls = {};
  // Skipping verification still demands TLS; it drops only the check of the certificate.
  cases[6].cfg.tls.InsecureSkipVerify = true;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    std::shared_ptr<postgreSQLClient> client = NewClient(c.cfg);
    // A guard against hanging: an error that is the deadline's fails the case.
    auto [ctx, cancel] = WithTimeout(Background(), 60s);
    auto [names, err] = client->listDatabases(ctx);
    // Called before the assertions, because a failing `ASSERT_TRUE` leaves the test at once.
    cancel();
    ASSERT_TRUE(err);
    EXPECT_NE(err, Context::ErrDeadlineExceeded());
    EXPECT_THAT(err.message(), HasSubstr(c.message));
    EXPECT_THAT(names, IsEmpty());
    // Besides the whole passwords, fragments are looked for, among them the part of `wrong` that
    // follows its quote: a message that quotes only the rest of a misread connection string would
    // fail as well.
    for (const std::string& secret :
         {wrong, password_, std::string("ong\\"), std::string("ss\\")}) {
      EXPECT_THAT(err.message(), Not(HasSubstr(secret)));
    }
  }
}

TEST_F(ClientTest, AnErrorPartWayThroughTheRowsFailsTheWholeQuery) {
  std::shared_ptr<postgreSQLClient> client = NewClient(Settings("vorn"));
  constexpr std::string_view kField[] = {"quotient"};
  // In integer division the series gives 2, 3, 5 and 10 for g from 1 to 4, then divides by zero at
  // g = 5. Four good rows thus come before the error, and none of them may be returned.
  auto [stats, err] = client->collectStatsFromQuery(
      Background(), "SELECT 'vorn', (10 / (5 - g))::text FROM generate_series(1, 10) AS g", {},
      kDatabaseColumn, kField);
  EXPECT_EQ(err.message(), "query failed: ERROR:  division by zero");
  EXPECT_THAT(stats, IsEmpty());
}

TEST_F(ClientTest, ACancelledQueryReturnsAndLeavesTheClientUsable) {
  std::shared_ptr<postgreSQLClient> client = NewClient(Settings(""));
  constexpr std::string_view kField[] = {"slept"};
  auto [ctx, cancel] = WithCancel(Background());
  // The query below blocks this thread, so the cancel comes from another one, which holds its own
  // copy of `cancel`. The `jthread` joins when the test ends, also when an assertion leaves it
  // early.
  std::jthread canceller([cancel = cancel] {
    std::this_thread::sleep_for(100ms);
    cancel();
  });
  // The sleep of 30 s is far longer than the 100 ms before the cancel, so the query is still
  // running then. The filter on one name keeps the sleep to a single row.
  auto [stats, err] = client->collectStatsFromQuery(
      ctx, "SELECT datname, pg_sleep(30)::text FROM pg_database WHERE datname = $1",
      std::vector<std::string>{user_}, kDatabaseColumn, kField);
  EXPECT_EQ(err, Context::ErrCanceled());
  EXPECT_THAT(stats, IsEmpty());

  // The statement stops on the server (the cancel request goes out on its
  // own), and the client goes on.
  sql::DB other = Session(user_);
  // Starts out empty, so the check after the loop passes only if the server has really answered
  // "0".
  std::string active;
  for (const auto until = std::chrono::steady_clock::now() + 30s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms)) {
    // This statement is itself active and contains the text "pg_sleep", so without the condition
    // on the pid it would count itself and never reach 0.
    auto [rows, active_err] = other.Query(
        Background(),
        "SELECT count(*) FROM pg_stat_activity "
        "WHERE state = 'active' AND query LIKE '%pg_sleep%' AND pid <> pg_backend_pid()");
    ASSERT_FALSE(active_err) << active_err.message();
    active = rows[0].Text(0);
    if (active == "0") break;
  }
  EXPECT_EQ(active, "0");
  auto [names, list_err] = client->listDatabases(Background());
  EXPECT_FALSE(list_err) << list_err.message();
  EXPECT_THAT(names, Not(IsEmpty()));

  EXPECT_FALSE(client->Close());
  // Closing is final: a later query gives the closed error and does not connect again.
  EXPECT_EQ(client->listDatabases(Background()).err, sql::ErrDBClosed());
}

}  // namespace
}  // namespace ambrel::postgresqlreceiver
