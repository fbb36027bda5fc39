// Queries against the real server of scripts/with-postgres.sh, whose
// AMBREL_PG_* variables say where it is and what it holds, and against silent
// stand-ins where a test needs a server that never answers.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sql/cancel.h"
#include "platform/sql/db.h"
#include "platform/sql/testing/guard.h"
#include "platform/sql/testing/server.h"
#include "platform/sql/testing/silent_server.h"
#include "platform/sql/testing/stopped.h"

namespace ambrel::sql {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;

using testing::Guarded;
using testing::kGuard;

constexpr const char* kQuotedDatabase = "quote'and\\backslash";

// A value of a keyword/value connection string: in single quotes, with a
// backslash before each backslash and single quote.
std::string Quoted(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// Every row of `rows`, each scanned into `columns` texts.
std::vector<std::vector<std::string>> ScanAll(const Rows& rows, std::size_t columns) {
  std::vector<std::vector<std::string>> all;
  std::vector<std::string> cells(columns);
  for (const Row& row : rows) {
    const Error err = row.Scan(cells);
    EXPECT_FALSE(err) << err.message();
    if (err) break;
    all.push_back(cells);
  }
  return all;
}

class PostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto [server, err] = sql::testing::TestServerFromEnvironment();
    if (err) GTEST_FAIL() << err.message();
    host_ = server.host;
    port_ = server.port;
    socket_dir_ = server.socket_dir;
    user_ = server.user;
    password_ = server.password;
    databases_ = server.databases;
    postmaster_ = server.postmaster_pid;
  }

  // `address` is the connection string's part that says where the server
  // is: its host, and at times its hostaddr.
  std::string ConnInfoAt(const std::string& address, const std::string& database,
                         const std::string& password) const {
    return "port=" + Quoted(port_) + " " + address + " user=" + Quoted(user_) +
           " password=" + Quoted(password) + " dbname=" + Quoted(database) + " sslmode='disable'";
  }

  DB Open(const std::string& database) const { return Open(host_, database, password_); }
  DB Open(const std::string& host, const std::string& database, const std::string& password) const {
    return OpenAt("host=" + Quoted(host), database, password);
  }
  DB OpenAt(const std::string& address, const std::string& database,
            const std::string& password) const {
    auto [db, err] = DB::Open(ConnInfoAt(address, database, password));
    EXPECT_FALSE(err) << err.message();
    return std::move(db);
  }

  // The rows of `sql`, each scanned into `columns` texts; no rows on failure.
  std::vector<std::vector<std::string>> QueryAll(DB& db, const std::string& sql,
                                                 std::size_t columns,
                                                 const std::vector<std::string>& params = {}) {
    auto [rows, err] = db.Query(Guarded(), sql, params);
    EXPECT_FALSE(err) << err.message();
    return ScanAll(rows, columns);
  }

  // Polls `done` until it holds or the guard passes; false then.
  static bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kGuard;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  // How many sessions of the server, other than the one asking, are backend
  // `pid` or (unless `text` is empty) run a statement that holds `text`.
  std::string SessionsWith(const std::string& pid, const std::string& text = "") {
    DB observer = Open(user_);
    const auto count = QueryAll(observer,
                                "SELECT count(*) FROM pg_stat_activity WHERE pid <> "
                                "pg_backend_pid() AND (pid::text = $1 OR "
                                "($2 <> '' AND strpos(query, $2) > 0))",
                                1, {pid, text});
    return count.empty() ? "" : count[0][0];
  }

  // Ends backend `pid` and waits until it is gone.
  void Terminate(const std::string& pid) {
    DB other = Open(user_);
    QueryAll(other, "SELECT pg_terminate_backend($1::int, 10000)", 1, {pid});
    EXPECT_TRUE(Eventually([&] { return SessionsWith(pid) == "0"; })) << "session " << pid;
  }

  // Whether every cancel request of the tests before has ended, so that a
  // test of the budgets starts with all of them free.
  static ::testing::AssertionResult NoCancelsPending() {
    if (Eventually([] { return internal::PendingCancelsForTesting() == 0; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << internal::PendingCancelsForTesting() << " cancel requests are still pending";
  }

  // A statement on `address` of the real server that waits on a lock and
  // whose context ends: it is cancelled on the server, where its session
  // ends while another still holds the lock.
  void ExpectLockWaitCancelled(const std::string& address) {
    DB db = OpenAt(address, "vorn", password_);
    const auto pid = QueryAll(db, "SELECT pg_backend_pid()", 1);
    ASSERT_EQ(pid.size(), 1u);
    // Declared before the holder: should the query hang, the holder's end
    // releases the lock before the future's destructor waits for it.
    std::future<Error> held;
    DB holder = Open("vorn");
    QueryAll(holder, "BEGIN", 0);
    QueryAll(holder, "LOCK TABLE public.orders IN ACCESS EXCLUSIVE MODE", 0);
    held = std::async(std::launch::async, [&db] {
      auto [ctx, cancel] = WithTimeout(Background(), 1s);
      return db.Query(ctx, "SELECT count(*) FROM public.orders").err;
    });
    ASSERT_EQ(held.wait_for(kGuard), std::future_status::ready) << "the query is still held";
    const Error err = held.get();
    EXPECT_EQ(err, Context::ErrDeadlineExceeded()) << err.message();
    EXPECT_TRUE(Eventually([&] { return SessionsWith(pid[0][0]) == "0"; }))
        << "session " << pid[0][0] << " still waits for the lock";
  }

  std::string host_, port_, socket_dir_, user_, password_;
  std::vector<std::string> databases_;
  int postmaster_ = 0;
};

// The budgets of cancel requests, per server and in all, set for the length
// of a scope.
class CancelBudgets {
 public:
  // A negative `in_all` leaves the ceiling as it is.
  explicit CancelBudgets(int per_server, int in_all = -1)
      : per_server_(internal::SetMaxPendingCancelsForTesting(per_server)),
        in_all_(in_all < 0 ? -1 : internal::SetMaxPendingCancelsInAllForTesting(in_all)) {}
  ~CancelBudgets() {
    internal::SetMaxPendingCancelsForTesting(per_server_);
    if (in_all_ >= 0) internal::SetMaxPendingCancelsInAllForTesting(in_all_);
  }
  CancelBudgets(const CancelBudgets&) = delete;
  CancelBudgets& operator=(const CancelBudgets&) = delete;

 private:
  int per_server_;
  int in_all_;  // the ceiling to restore; -1 for none
};

// A connection string for a silent stand-in, reached at `address` (its host,
// and at times its hostaddr) and its port.
std::string StandInConnInfo(const testing::SilentServer& server,
                            const std::string& address = "host='127.0.0.1'") {
  return address + " port=" + Quoted(server.port()) +
         " user='nobody' password='none' dbname='none'";
}

// Runs a statement on a silent stand-in until its context ends after
// `timeout`; the error says whether a cancel request was sent.
Error StatementEndedAtItsDeadline(const std::string& conninfo,
                                  std::chrono::milliseconds timeout = 500ms) {
  auto [db, err] = DB::Open(conninfo);
  if (err) return err;
  auto [ctx, cancel] = WithTimeout(Background(), timeout);
  Error ended = db.Query(ctx, "SELECT 1").err;
  cancel();
  return ended;
}

// The text of the error of a statement whose context ended and whose cancel
// request was not sent, for `why`.
std::string NotSent(const std::string& why) {
  return "context deadline exceeded (no cancel request sent: " + why + ")";
}

TEST_F(PostgresTest, ReturnsTheSeededStatisticsOverTcpAndTheSocket) {
  const std::string query =
      "SELECT schemaname || '.' || relname, n_tup_ins, n_tup_upd, n_tup_del, n_tup_hot_upd, "
      "n_live_tup, n_dead_tup FROM pg_stat_user_tables ORDER BY 1";
  struct Case {
    std::string database;
    int scale;
  };
  const Case cases[] = {{"vorn", 1}, {"kelda", 2}, {kQuotedDatabase, 3}};
  for (const std::string& host : {host_, socket_dir_}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(host + " " + c.database);
      auto n = [&](int times) { return std::to_string(times * c.scale); };
      DB db = Open(host, c.database, password_);
      EXPECT_THAT(QueryAll(db, query, 7),
                  ElementsAre(ElementsAre("public.orders", n(10), n(3), n(2), n(3), n(8), n(5)),
                              ElementsAre("sales.items", n(4), "0", n(1), "0", n(3), n(1))));
    }
  }
  DB tableless = Open(user_);
  auto [rows, err] = tableless.Query(Guarded(), query);
  EXPECT_FALSE(err);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(rows.NumColumns(), 7);
}

TEST_F(PostgresTest, ListsTheHarnessDatabases) {
  DB db = Open(user_);
  std::vector<std::string> listed;
  for (const auto& row :
       QueryAll(db, "SELECT datname FROM pg_database\n\tWHERE datistemplate = false;", 1)) {
    listed.push_back(row[0]);
  }
  EXPECT_THAT(listed, UnorderedElementsAreArray(databases_));
  EXPECT_THAT(listed, ::testing::Contains(kQuotedDatabase));
}

TEST_F(PostgresTest, ParametersArriveIntactWhateverTheStringSyntax) {
  const std::vector<std::string> texts = {"it's", "back\\slash", "\\'); DROP TABLE x; --", "''",
                                          ""};
  for (const char* setting : {"on", "off"}) {
    SCOPED_TRACE(setting);
    DB db = Open(user_);
    QueryAll(db, std::string("SET standard_conforming_strings = ") + setting, 0);
    EXPECT_THAT(QueryAll(db, "SHOW standard_conforming_strings", 1),
                ElementsAre(ElementsAre(setting)));

    EXPECT_THAT(QueryAll(db, "SELECT $1::text, $2::text, $3::text, $4::text, $5::text", 5, texts),
                ElementsAre(ElementsAreArray(texts)));
    EXPECT_THAT(QueryAll(db,
                         "SELECT datname FROM pg_database WHERE datistemplate = false "
                         "AND datname IN ($1,$2,$3) ORDER BY datname",
                         1, {kQuotedDatabase, "vorn", "vorn' OR 'x'='x"}),
                ElementsAre(ElementsAre(kQuotedDatabase), ElementsAre("vorn")));
  }
}

TEST_F(PostgresTest, ScanFailsOnNullCellsAndColumnCounts) {
  DB db = Open(user_);
  // Background processes have no database: the unfiltered count has a NULL name.
  auto [rows, err] = db.Query(Guarded(),
                              "SELECT datname, count(*) as count from pg_stat_activity GROUP BY "
                              "datname;");
  ASSERT_FALSE(err) << err.message();
  Error scan;
  std::string name, count;
  for (const Row& row : rows) {
    if ((scan = row.Scan(name, count))) break;
  }
  EXPECT_EQ(scan.message(), "sql: column 0 (\"datname\") is NULL, not a text");

  auto [one, one_err] = db.Query(Guarded(), "SELECT 1, 2");
  ASSERT_FALSE(one_err);
  EXPECT_EQ(one[0].Scan(name).message(), "sql: cannot scan a row of 2 columns into 1 text");
}

TEST_F(PostgresTest, AnErrorAfterSomeRowsFailsTheWholeQuery) {
  DB db = Open(user_);
  auto [rows, err] = db.Query(Guarded(), "SELECT 10 / (5 - g) FROM generate_series(1, 10) AS g");
  EXPECT_EQ(err.message(), "query failed: ERROR:  division by zero");
  EXPECT_TRUE(rows.empty());
  EXPECT_THAT(QueryAll(db, "SELECT 'still usable'", 1), ElementsAre(ElementsAre("still usable")));
}

TEST_F(PostgresTest, ServerMessagesLoseOnlyTrailingNewlinesBlanksAndTabs) {
  // The server's text ends its message; libpq adds the line feed after it.
  struct Case {
    const char* raised;
    std::string message;
  };
  const Case cases[] = {
      {"E'boom \\t\\n '", "query failed: ERROR:  boom"},
      {"E'boom\\r'", "query failed: ERROR:  boom\r"},
      {"E'boom\\f' || chr(11)", "query failed: ERROR:  boom\f\v"},
      {"'boom' || U&'\\00A0'", "query failed: ERROR:  boom\xc2\xa0"},
      {"E'\\n boom'", "query failed: ERROR:  \n boom"},
  };
  DB db = Open(user_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raised);
    const std::string raise =
        std::string("DO $$BEGIN RAISE EXCEPTION '%', ") + c.raised + "; END$$";
    EXPECT_EQ(db.Query(Guarded(), raise).err.message(), c.message);
  }
}

TEST_F(PostgresTest, FailedLoginsAreClearErrorsWithoutThePassword) {
  struct Case {
    std::string host;
    std::string database;
    std::string password;
    std::string message;
  };
  const std::string wrong = "wr'ong\\pw";
  const Case cases[] = {
      {host_, user_, wrong, "password authentication failed for user \"ambrel\""},
      {socket_dir_, user_, wrong, "password authentication failed for user \"ambrel\""},
      {host_, "nope", password_, "database \"nope\" does not exist"},
      {socket_dir_ + "/none", user_, password_, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + " " + c.database);
    DB db = Open(c.host, c.database, c.password);
    const Error err = db.Query(Guarded(), "SELECT 1").err;
    ASSERT_TRUE(err);
    EXPECT_THAT(err.message(), HasSubstr(c.message));
    for (const std::string& secret :
         {wrong, password_, std::string("ong\\"), std::string("ss\\")}) {
      EXPECT_THAT(err.message(), Not(HasSubstr(secret)));
    }
  }
}

TEST_F(PostgresTest, ACancelledQueryReturnsTheContextsErrorAndStopsOnTheServer) {
  DB db = Open(user_);
  const auto pid = QueryAll(db, "SELECT pg_backend_pid()", 1);

  auto [ctx, cancel] = WithCancel(Guarded());
  std::jthread canceller([cancel = cancel] {
    std::this_thread::sleep_for(100ms);
    cancel();
  });
  auto [rows, err] = db.Query(ctx, "SELECT pg_sleep(30)");
  EXPECT_EQ(err, Context::ErrCanceled());
  EXPECT_TRUE(rows.empty());

  auto [expiring, stop] = WithTimeout(Background(), 100ms);
  EXPECT_EQ(db.Query(expiring, "SELECT pg_sleep(30)").err, Context::ErrDeadlineExceeded());
  stop();

  // Both statements stop on the server and their sessions end; the handle
  // goes on with a connection of its own.
  ASSERT_EQ(pid.size(), 1u);
  EXPECT_TRUE(Eventually([&] { return SessionsWith(pid[0][0], "pg_sleep(30)") == "0"; }));
  const auto again = QueryAll(db, "SELECT pg_backend_pid()", 1);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(again, pid);
}

// A server that holds a statement, or never answers at all, costs the caller
// no more than its context allows: the query ends soon after its deadline,
// with the context's error, whether or not the server can act on the cancel
// request; and the session ends as soon as the server can act again.
TEST_F(PostgresTest, AnOperationHeldByTheServerEndsSoonAfterItsDeadline) {
  struct Case {
    const char* name;
    bool connected;        // the session is open before the server is held
    bool locked;           // its statement waits on a lock another session holds
    bool stop_backend;     // its server process is stopped
    bool stop_postmaster;  // the server's main process is stopped
  };
  const Case cases[] = {
      {"connecting to a stopped postmaster", false, false, false, true},
      {"a statement waiting on a lock", true, true, false, false},
      {"a statement of a stopped backend", true, false, true, false},
      {"a statement waiting on a lock, postmaster stopped", true, true, false, true},
      {"a statement of a stopped backend, postmaster stopped", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DB db = Open("vorn");
    std::string pid;
    if (c.connected) {
      const auto rows = QueryAll(db, "SELECT pg_backend_pid()", 1);
      ASSERT_EQ(rows.size(), 1u);
      pid = rows[0][0];
    }
    DB holder = Open("vorn");
    if (c.locked) {
      QueryAll(holder, "BEGIN", 0);
      QueryAll(holder, "LOCK TABLE public.orders IN ACCESS EXCLUSIVE MODE", 0);
    }

    struct Outcome {
      Error err;
      std::chrono::steady_clock::duration took;
    };
    std::future<Outcome> held;
    // Declared after the future: whatever happens, the server is resumed
    // before the future's destructor waits for the query.
    std::optional<testing::StoppedProcess> backend, postmaster;
    if (c.stop_backend) {
      backend.emplace(std::stoi(pid));
      ASSERT_FALSE(backend->err()) << backend->err().message();
    }
    if (c.stop_postmaster) {
      postmaster.emplace(postmaster_);
      ASSERT_FALSE(postmaster->err()) << postmaster->err().message();
    }
    held = std::async(std::launch::async, [&db, locked = c.locked] {
      auto [ctx, cancel] = WithTimeout(Background(), 1s);
      const auto started = std::chrono::steady_clock::now();
      Error err = db.Query(ctx, locked ? "SELECT count(*) FROM public.orders" : "SELECT 1").err;
      const auto took = std::chrono::steady_clock::now() - started;
      cancel();
      return Outcome{err, took};
    });
    ASSERT_EQ(held.wait_for(kGuard), std::future_status::ready) << "the query is still held";
    const Outcome outcome = held.get();
    EXPECT_EQ(outcome.err, Context::ErrDeadlineExceeded()) << outcome.err.message();
    EXPECT_LT(outcome.took, 2s);

    postmaster.reset();
    backend.reset();
    if (c.connected) {
      // The lock is still held: the session ends because it was cancelled
      // and closed, not because its statement could go on.
      EXPECT_TRUE(Eventually([&] { return SessionsWith(pid) == "0"; })) << "session " << pid;
    }
    EXPECT_THAT(QueryAll(db, "SELECT 'usable again'", 1), ElementsAre(ElementsAre("usable again")));
  }
}

// A server that takes cancel requests and never lets them go uses up its own
// budget of requests under way, and only its own: a statement on another
// server whose context ends is still cancelled there, and ends while the lock
// it waits for is still held.
TEST_F(PostgresTest, AServerThatHoldsItsCancelRequestsLeavesOtherServersTheirs) {
  constexpr int kBudget = 2;
  struct RestoredBudget {
    int saved;
    ~RestoredBudget() { internal::SetMaxPendingCancelsForTesting(saved); }
  } restored{internal::SetMaxPendingCancelsForTesting(kBudget)};

  testing::SilentServer silent;
  ASSERT_FALSE(silent.err()) << silent.err().message();
  // Each query ends at its deadline and sends a cancel request, which the
  // silent server holds, until the budget is used; the last query is one
  // beyond it, and its error says that its request was not sent.
  for (int i = 0; i <= kBudget; ++i) {
    const Error ended = StatementEndedAtItsDeadline(StandInConnInfo(silent), 1s);
    if (i < kBudget) {
      EXPECT_EQ(ended, Context::ErrDeadlineExceeded()) << ended.message();
      EXPECT_TRUE(Eventually([&] { return silent.cancel_requests() == i + 1; }))
          << silent.cancel_requests() << " cancel requests arrived";
    } else {
      EXPECT_TRUE(errors::Is(ended, Context::ErrDeadlineExceeded())) << ended.message();
      EXPECT_EQ(ended.message(), NotSent("2 already pending to this server"));
    }
  }

  for (const std::string& host : {host_, socket_dir_}) {
    SCOPED_TRACE(host);
    ExpectLockWaitCancelled("host=" + Quoted(host));
  }
  // The request beyond the budget was never sent.
  EXPECT_EQ(silent.cancel_requests(), kBudget);
}

// The budget of a server follows the address that the connection reached,
// not the name it was reached under: a stand-in and the real server, both as
// host 'x' (as behind a name that leads to another server after a failover),
// keep budgets of their own.
TEST_F(PostgresTest, TwoServersUnderOneNameKeepBudgetsOfTheirOwn) {
  ASSERT_TRUE(NoCancelsPending());
  constexpr int kBudget = 2;
  const CancelBudgets budgets(kBudget);
  // On another loopback address, at the real server's port: name and port
  // are the same for both.
  testing::SilentServer silent("127.0.0.2", port_);
  ASSERT_FALSE(silent.err()) << silent.err().message();
  for (int i = 0; i < kBudget; ++i) {
    const Error err =
        StatementEndedAtItsDeadline(StandInConnInfo(silent, "host='x' hostaddr='127.0.0.2'"));
    EXPECT_EQ(err, Context::ErrDeadlineExceeded()) << err.message();
    EXPECT_TRUE(Eventually([&] { return silent.cancel_requests() == i + 1; }))
        << silent.cancel_requests() << " cancel requests arrived";
  }

  ExpectLockWaitCancelled("host='x' hostaddr=" + Quoted(host_));
  EXPECT_EQ(silent.cancel_requests(), kBudget);
}

// Servers that hold their cancel requests hold no more than the ceiling of
// the process in all; a statement whose request is not sent, for either
// budget, says so in its error, which is still the context's error.
TEST_F(PostgresTest, StuckServersNeverHoldMoreThanTheCeiling) {
  ASSERT_TRUE(NoCancelsPending());
  constexpr int kPerServer = 2;
  constexpr int kInAll = 3;
  const CancelBudgets budgets(kPerServer, kInAll);
  testing::SilentServer servers[3];
  for (const testing::SilentServer& server : servers) {
    ASSERT_FALSE(server.err()) << server.err().message();
  }
  auto arrived = [&] {
    int all = 0;
    for (const testing::SilentServer& server : servers) all += server.cancel_requests();
    return all;
  };

  struct Step {
    int server;
    std::string not_sent;  // why no request is sent; empty when one is
  };
  const Step steps[] = {
      {0, ""},
      {0, ""},
      {0, "2 already pending to this server"},
      {1, ""},
      {1, "3 already pending in this process"},
      {2, "3 already pending in this process"},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + ", server " + std::to_string(step.server));
    const Error err = StatementEndedAtItsDeadline(StandInConnInfo(servers[step.server]));
    EXPECT_TRUE(errors::Is(err, Context::ErrDeadlineExceeded())) << err.message();
    if (step.not_sent.empty()) {
      EXPECT_EQ(err, Context::ErrDeadlineExceeded()) << err.message();
    } else {
      EXPECT_EQ(err.message(), NotSent(step.not_sent));
    }
    // Every request that is under way reaches its stand-in, which holds it.
    EXPECT_TRUE(Eventually([&] { return arrived() == internal::PendingCancelsForTesting(); }))
        << arrived() << " cancel requests arrived, " << internal::PendingCancelsForTesting()
        << " pending";
  }
  EXPECT_EQ(servers[0].cancel_requests(), 2);
  EXPECT_EQ(servers[1].cancel_requests(), 1);
  EXPECT_EQ(servers[2].cancel_requests(), 0);
  EXPECT_EQ(arrived(), kInAll);
}

// However a connection names the server, it is the server's budget that it
// draws on: TCP by name, by address and by an IPv4-mapped IPv6 address, and
// the socket's directory in several spellings. (TCP and the socket are two
// ways in, each with its budget.) The server's main process is stopped, so
// that the requests sent stay pending.
TEST_F(PostgresTest, TheSpellingsOfAServerShareItsBudget) {
  ASSERT_TRUE(NoCancelsPending());
  constexpr int kBudget = 2;
  const CancelBudgets budgets(kBudget);
  struct Case {
    std::string host;
    bool sent;
  };
  const Case cases[] = {
      {"localhost", true},         {host_, true},
      {"::ffff:" + host_, false},  {socket_dir_, true},
      {socket_dir_ + "/", true},   {"/" + socket_dir_, false},
      {socket_dir_ + "/.", false},
  };
  std::vector<DB> dbs;
  std::vector<std::string> pids;
  for (const Case& c : cases) {
    dbs.push_back(Open(c.host, "vorn", password_));
    const auto pid = QueryAll(dbs.back(), "SELECT pg_backend_pid()", 1);
    ASSERT_EQ(pid.size(), 1u) << c.host;
    pids.push_back(pid[0][0]);
  }
  {
    testing::StoppedProcess postmaster(postmaster_);
    ASSERT_FALSE(postmaster.err()) << postmaster.err().message();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].host);
      auto [ctx, cancel] = WithTimeout(Background(), 300ms);
      const Error err = dbs[i].Query(ctx, "SELECT pg_sleep(30)").err;
      cancel();
      EXPECT_TRUE(errors::Is(err, Context::ErrDeadlineExceeded())) << err.message();
      if (cases[i].sent) {
        EXPECT_EQ(err, Context::ErrDeadlineExceeded()) << err.message();
      } else {
        EXPECT_EQ(err.message(), NotSent("2 already pending to this server"));
      }
    }
  }
  // The server takes the requests sent once it runs again; the statements
  // without one run on until they are ended here.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].host);
    if (cases[i].sent) {
      EXPECT_TRUE(Eventually([&] { return SessionsWith(pids[i]) == "0"; }))
          << "session " << pids[i] << " still runs";
    } else {
      EXPECT_EQ(SessionsWith(pids[i]), "1");
      Terminate(pids[i]);
    }
  }
}

// Every descriptor the process may open, in use while an object lives: the
// soft limit is lowered to a little above the descriptors open now, and the
// free ones below it are taken.
class DescriptorsUsedUp {
 public:
  DescriptorsUsedUp() {
    if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) {
      ADD_FAILURE() << "getrlimit: " << std::strerror(errno);
      return;
    }
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
      ADD_FAILURE() << "open: " << std::strerror(errno);
      return;
    }
    taken_.push_back(probe);
    rlimit lowered = saved_;
    lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, static_cast<rlim_t>(probe) + 16);
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) {
      ADD_FAILURE() << "setrlimit: " << std::strerror(errno);
      return;
    }
    lowered_ = true;
    for (int fd; (fd = ::fcntl(probe, F_DUPFD_CLOEXEC, 0)) >= 0;) taken_.push_back(fd);
    if (errno != EMFILE) ADD_FAILURE() << "dup: " << std::strerror(errno);
  }
  ~DescriptorsUsedUp() {
    for (int fd : taken_) ::close(fd);
    if (lowered_) ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
  DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

 private:
  rlimit saved_{};
  bool lowered_ = false;
  std::vector<int> taken_;
};

// A process without a free descriptor sends no cancel request, and the
// statement's error says so; the statement runs on in the server.
TEST_F(PostgresTest, WithoutAFreeDescriptorTheErrorSaysNoCancelRequestWasSent) {
  ASSERT_TRUE(NoCancelsPending());
  DB db = Open("vorn");
  const auto pid = QueryAll(db, "SELECT pg_backend_pid()", 1);
  ASSERT_EQ(pid.size(), 1u);
  Error err;
  {
    const DescriptorsUsedUp used_up;
    auto [ctx, cancel] = WithTimeout(Background(), 300ms);
    err = db.Query(ctx, "SELECT pg_sleep(30)").err;
    cancel();
  }
  EXPECT_TRUE(errors::Is(err, Context::ErrDeadlineExceeded())) << err.message();
  EXPECT_EQ(err.message(), NotSent("no descriptor for its socket: Too many open files"));
  EXPECT_EQ(internal::PendingCancelsForTesting(), 0);
  EXPECT_EQ(SessionsWith(pid[0][0]), "1");
  Terminate(pid[0][0]);
}

TEST_F(PostgresTest, ALostConnectionIsReplacedOnTheNextQuery) {
  DB db = Open(user_);
  const auto pid = QueryAll(db, "SELECT pg_backend_pid()", 1);
  ASSERT_EQ(pid.size(), 1u);
  DB other = Open(user_);
  EXPECT_THAT(QueryAll(other, "SELECT pg_terminate_backend($1::int, 10000)", 1, pid[0]),
              ElementsAre(ElementsAre("t")));

  EXPECT_TRUE(db.Query(Guarded(), "SELECT 1").err);
  const auto again = QueryAll(db, "SELECT pg_backend_pid()", 1);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(again, pid);
}

// Standard error, captured into a file while an object of this class lives.
class CapturedStderr {
 public:
  CapturedStderr() : file_(std::tmpfile()), saved_(::dup(2)) {
    std::fflush(stderr);
    ::dup2(::fileno(file_), 2);
  }
  ~CapturedStderr() { std::fclose(file_); }
  std::string Stop() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  std::FILE* file_;
  int saved_;
};

TEST_F(PostgresTest, NoticesNeverReachStandardError) {
  DB db = Open(user_);
  CapturedStderr captured;
  const Error notice = db.Query(Guarded(),
                                "DO $$BEGIN RAISE NOTICE 'ambrel notice'; "
                                "RAISE WARNING 'ambrel warning'; END$$")
                           .err;
  const Error warning = db.Query(Guarded(), "SET standard_conforming_strings = off").err;
  const Error escape = db.Query(Guarded(), "SELECT 'a\\\\b'").err;
  const std::string text = captured.Stop();
  EXPECT_FALSE(notice) << notice.message();
  EXPECT_FALSE(warning) << warning.message();
  EXPECT_FALSE(escape) << escape.message();
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace ambrel::sql
