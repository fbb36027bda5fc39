// Receivers made by the factory, started, scraping the real server of
// scripts/with-postgres.sh on their interval over TCP and over the Unix
// socket. The receiver logs in as a role of its own, so that its sessions can
// be told apart from the test's in pg_stat_activity.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "component/componenttest/nop.h"
#include "consumer/consumer.h"
#include "model/pdata/metrics.h"
#include "platform/logging/observer.h"
#include "platform/sql/db.h"
#include "platform/sql/testing/psql.h"
#include "platform/sql/testing/server.h"
#include "platform/sql/testing/stopped.h"
#include "platform/text/numbers.h"
#include "receiver/postgresqlreceiver/config.h"
#include "receiver/postgresqlreceiver/connstring.h"
#include "receiver/postgresqlreceiver/factory.h"
#include "receiver/postgresqlreceiver/queries.h"
#include "receiver/scraperhelper/guard_test.h"

namespace ambrel::postgresqlreceiver {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::IsSubsetOf;
using ::testing::SizeIs;

// The receiver's login. Its default database is the seeded one of the same
// name.
constexpr const char* kUser = "vorn";
constexpr const char* kPassword = "zolk";
// Guards against a receiver that never delivers or never lets go of a
// session; reaching one fails the test.
constexpr auto kGuard = 30s;

using Attributes = std::vector<std::pair<std::string, std::string>>;
// metric name -> attributes of a point -> value
using Figures = std::map<std::string, std::map<Attributes, int64_t>>;

// Holds every batch it is handed until the test lets it go, so that the test
// looks at the server while the receiver stands between two scrapes.
class GatedConsumer final : public consumer::Metrics {
 public:
  consumer::Capabilities Capabilities() const override { return {.MutatesData = false}; }

  Error ConsumeMetrics(const Context&, pdata::Metrics md) override {
    std::unique_lock lock(mu_);
    batches_.push_back(std::move(md));
    const int64_t mine = ++handed_;
    cv_.notify_all();
    if (!cv_.wait_for(lock, kGuard, [&] { return open_ || released_ >= mine; })) {
      ADD_FAILURE() << "batch " << mine << " was never let go";
    }
    return Error();
  }

  // The next batch, or none when the guard passes first.
  std::optional<pdata::Metrics> Next() {
    std::unique_lock lock(mu_);
    if (!cv_.wait_for(lock, kGuard, [&] { return !batches_.empty(); })) return std::nullopt;
    pdata::Metrics md = std::move(batches_.front());
    batches_.pop_front();
    return md;
  }

  // Lets the oldest held batch go.
  void Release() {
    std::lock_guard lock(mu_);
    ++released_;
    cv_.notify_all();
  }

  // Lets every batch go, now and later.
  void Open() {
    std::lock_guard lock(mu_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<pdata::Metrics> batches_;
  int64_t handed_ = 0;
  int64_t released_ = 0;
  bool open_ = false;
};

// The points of a batch by metric and attributes; every point of the batch
// has `*time` (set from the first batch seen) and `start`.
Figures FiguresOf(const pdata::Metrics& md, pdata::Timestamp* start, pdata::Timestamp* time) {
  Figures figures;
  EXPECT_EQ(md.ResourceMetrics().Len(), 1);
  if (md.ResourceMetrics().Len() != 1) return figures;
  const pdata::InstrumentationLibraryMetricsSlice libraries =
      md.ResourceMetrics().At(0).InstrumentationLibraryMetrics();
  EXPECT_EQ(libraries.Len(), 1);
  EXPECT_EQ(libraries.At(0).InstrumentationLibrary().Name(), "ambreld/postgresql");
  const pdata::MetricSlice metrics = libraries.At(0).Metrics();
  *time = pdata::Timestamp();
  for (int64_t i = 0; i < metrics.Len(); ++i) {
    const pdata::Metric m = metrics.At(i);
    const pdata::NumberDataPointSlice points = m.Sum().DataPoints();
    for (int64_t j = 0; j < points.Len(); ++j) {
      const pdata::NumberDataPoint dp = points.At(j);
      Attributes attributes;
      dp.Attributes().Range([&](const std::string& k, pdata::AttributeValue v) {
        attributes.emplace_back(k, v.StringVal());
        return true;
      });
      EXPECT_TRUE(figures[m.Name()].emplace(std::move(attributes), dp.IntVal()).second)
          << "two points of " << m.Name() << " with the same attributes";
      if (*start == pdata::Timestamp()) *start = dp.StartTimestamp();
      if (*time == pdata::Timestamp()) *time = dp.Timestamp();
      EXPECT_EQ(dp.StartTimestamp(), *start);
      EXPECT_EQ(dp.Timestamp(), *time);
    }
  }
  return figures;
}

int64_t NumberOf(const std::string& text) {
  auto [n, err] = text::ParseInt(text);
  EXPECT_FALSE(err) << err.message();
  return n;
}

class ReceiverTest : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    auto [server, err] = sql::testing::TestServerFromEnvironment();
    ASSERT_FALSE(err) << err.message();
    server_ = new sql::testing::TestServer(server);
    // A plain login without any privilege beyond PUBLIC's.
    PsqlOn(server.user,
           std::string("CREATE ROLE ") + kUser + " LOGIN PASSWORD '" + kPassword + "'");
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void TearDown() override {
    consumer_->Open();
    if (receiver_ != nullptr) {
      std::future<Error> shutdown = ShutdownOnItsOwnThread();
      ASSERT_EQ(shutdown.wait_for(kGuard), std::future_status::ready) << "Shutdown is held";
      EXPECT_FALSE(shutdown.get());
    }
  }

  // The receiver's Shutdown on a thread that is left to end by itself, so
  // that a test that gives up waiting for it fails instead of hanging; `took`
  // is how long Shutdown ran.
  std::future<Error> ShutdownOnItsOwnThread(
      std::shared_ptr<std::chrono::steady_clock::duration> took = nullptr) {
    return scraperhelper::OnAnotherThread([receiver = receiver_, took] {
      const auto started = std::chrono::steady_clock::now();
      Error err = receiver->Shutdown(Background());
      if (took != nullptr) *took = std::chrono::steady_clock::now() - started;
      return err;
    });
  }

  static sql::testing::Table PsqlOn(const std::string& database, const std::string& sql) {
    auto [rows, err] = sql::testing::Psql(*server_, database, sql);
    EXPECT_FALSE(err) << err.message();
    return rows;
  }

  // The default configuration logging in as the receiver's role over the
  // transport of the test, without TLS (the server has none), scraping every
  // 100 ms.
  std::shared_ptr<Config> ReceiverConfig() {
    auto cfg = std::dynamic_pointer_cast<Config>(NewFactory()->CreateDefaultConfig());
    cfg->Username = kUser;
    cfg->Password = kPassword;
    cfg->Transport = GetParam();
    // A host with a leading "/" is the socket's directory; the client adds it.
    cfg->Endpoint = (GetParam() == "unix" ? server_->socket_dir.substr(1) : server_->host) + ":" +
                    server_->port;
    cfg->Insecure = true;
    cfg->CollectionInterval = 100ms;
    return cfg;
  }

  void Start(std::shared_ptr<Config> cfg) {
    component::ReceiverCreateSettings set = componenttest::NewNopReceiverCreateSettings();
    set.TelemetrySettings.Logger = logger_;
    auto [receiver, err] =
        NewFactory()->CreateMetricsReceiver(Background(), set, std::move(cfg), consumer_);
    ASSERT_FALSE(err) << err.message();
    receiver_ = receiver;
    ASSERT_FALSE(receiver_->Start(Background(), nullptr));
  }

  // Waits until no session of the receiver's role is left on the server.
  void ExpectNoSessionOfTheReceiver() {
    const std::string count =
        std::string("SELECT count(*) FROM pg_stat_activity WHERE usename = '") + kUser + "'";
    const auto until = std::chrono::steady_clock::now() + kGuard;
    std::string sessions;
    do {
      auto [rows, err] = Observer().Query(Background(), count);
      ASSERT_FALSE(err) << err.message();
      sessions = rows[0].Text(0);
      if (sessions == "0") return;
      std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < until);
    ADD_FAILURE() << sessions << " sessions of the receiver are still open";
  }

  // A session of the test's own, as the superuser on its default database.
  sql::DB& Observer() {
    if (observer_.closed()) {
      postgreSQLConfig settings{
          .username = server_->user,
          .password = server_->password,
          .database = server_->user,
          .address = {.Endpoint = server_->host + ":" + server_->port, .Transport = "tcp"},
          .tls = {}};
      settings.tls.Insecure = true;
      auto [conninfo, err] = ConnectionString(settings);
      EXPECT_FALSE(err) << err.message();
      auto [db, open_err] = sql::DB::Open(conninfo);
      EXPECT_FALSE(open_err) << open_err.message();
      observer_ = std::move(db);
    }
    return observer_;
  }

  // The figures that psql reports now for `databases`: every metric but
  // commits, rollbacks and backends, which change with every session.
  static Figures StableFigures(const std::vector<std::string>& databases) {
    Figures want;
    const std::set<std::string> named(databases.begin(), databases.end());
    for (const auto& row :
         PsqlOn(server_->user, "SELECT datname, pg_database_size(datname) FROM pg_database")) {
      if (named.count(row[0]) != 0)
        want["postgresql.db_size"][{{"database", row[0]}}] = NumberOf(row[1]);
    }
    const char* sources[] = {"heap_read",  "heap_hit",  "idx_read",  "idx_hit",
                             "toast_read", "toast_hit", "tidx_read", "tidx_hit"};
    const char* states[] = {"live", "dead"};
    const char* operations[] = {"ins", "upd", "del", "hot_upd"};
    for (const std::string& db : databases) {
      for (const auto& row : PsqlOn(db, std::string(kBlocksReadByTableQuery))) {
        for (int k = 0; k < 8; ++k) {
          want["postgresql.blocks_read"][{
              {"database", db}, {"table", row[0]}, {"source", sources[k]}}] = NumberOf(row[1 + k]);
        }
      }
      for (const auto& row : PsqlOn(db, std::string(kDatabaseTableMetricsQuery))) {
        for (int k = 0; k < 2; ++k) {
          want["postgresql.rows"][{{"database", db}, {"table", row[0]}, {"state", states[k]}}] =
              NumberOf(row[1 + k]);
        }
        for (int k = 0; k < 4; ++k) {
          want["postgresql.operations"]
              [{{"database", db}, {"table", row[0]}, {"operation", operations[k]}}] =
                  NumberOf(row[3 + k]);
        }
      }
    }
    return want;
  }

  // Commits and rollbacks per database as psql reports them now.
  static Figures Transactions() {
    Figures now;
    for (const auto& row : PsqlOn(server_->user,
                                  "SELECT datname, xact_commit, xact_rollback FROM "
                                  "pg_stat_database WHERE datname IS NOT NULL")) {
      now["postgresql.commits"][{{"database", row[0]}}] = NumberOf(row[1]);
      now["postgresql.rollbacks"][{{"database", row[0]}}] = NumberOf(row[2]);
    }
    return now;
  }

  // Checks the counters of `got`, which the receiver read between the psql
  // reports `before` and `after`: they lie between the two.
  static void ExpectTransactionsBetween(const Figures& got, const Figures& before,
                                        const Figures& after,
                                        const std::vector<std::string>& databases) {
    for (const char* metric : {"postgresql.commits", "postgresql.rollbacks"}) {
      SCOPED_TRACE(metric);
      ASSERT_EQ(got.count(metric), 1u);
      EXPECT_THAT(got.at(metric), SizeIs(databases.size()));
      for (const auto& [attributes, value] : got.at(metric)) {
        SCOPED_TRACE(attributes[0].second);
        EXPECT_LE(before.at(metric).at(attributes), value);
        EXPECT_LE(value, after.at(metric).at(attributes));
      }
    }
  }

  static sql::testing::TestServer* server_;
  std::shared_ptr<GatedConsumer> consumer_ = std::make_shared<GatedConsumer>();
  std::shared_ptr<component::MetricsReceiver> receiver_;
  logging::Logger logger_;
  std::shared_ptr<logging::ObservedLogs> logs_;
  sql::DB observer_;

  void SetUp() override { std::tie(logger_, logs_) = logging::NewObserver(logging::Level::kInfo); }
};

sql::testing::TestServer* ReceiverTest::server_ = nullptr;

TEST_P(ReceiverTest, ScrapesEveryDatabaseOnEveryTickWithTheFiguresPsqlReports) {
  std::vector<std::string> databases;
  for (const auto& row :
       PsqlOn(server_->user, "SELECT datname FROM pg_database WHERE NOT datistemplate")) {
    databases.push_back(row[0]);
  }
  ASSERT_THAT(server_->databases, IsSubsetOf(databases));

  Figures before = Transactions();
  Start(ReceiverConfig());
  pdata::Timestamp start, previous;
  for (int tick = 0; tick < 3; ++tick) {
    SCOPED_TRACE("batch " + std::to_string(tick));
    std::optional<pdata::Metrics> md = consumer_->Next();
    ASSERT_TRUE(md.has_value()) << "no batch within " << kGuard.count() << " s";
    // The receiver is held between two scrapes now.
    ExpectNoSessionOfTheReceiver();
    const Figures after = Transactions();

    pdata::Timestamp time;
    Figures got = FiguresOf(*md, &start, &time);
    EXPECT_LT(previous, time);
    previous = time;
    EXPECT_THAT(got, SizeIs(7));
    const Figures want = StableFigures(databases);
    for (const auto& [metric, points] : want) EXPECT_EQ(got[metric], points) << metric;
    ExpectTransactionsBetween(got, before, after, databases);
    // Sessions come and go: every point names a database, and the receiver's
    // own session on its default database is among them.
    for (const auto& [attributes, value] : got["postgresql.backends"]) {
      EXPECT_THAT(databases, Contains(attributes.at(0).second));
      EXPECT_GE(value, 1);
    }
    const Attributes own_database = {{"database", kUser}};
    EXPECT_GE(got["postgresql.backends"][own_database], 1);
    EXPECT_EQ(logs_->Len(), 0u);

    before = after;
    consumer_->Release();
  }
}

// A database dropped between two scrapes costs its own figures only.
TEST_P(ReceiverTest, ADatabaseDroppedBetweenScrapesLeavesTheOthersScraped) {
  const std::string dropped = "dropped_" + GetParam();
  ASSERT_FALSE(Observer().Query(Background(), "CREATE DATABASE " + dropped).err);
  std::shared_ptr<Config> cfg = ReceiverConfig();
  cfg->Databases = {"kelda", dropped, "vorn"};
  Start(cfg);

  pdata::Timestamp start, time;
  std::optional<pdata::Metrics> first = consumer_->Next();
  ASSERT_TRUE(first.has_value());
  Figures got = FiguresOf(*first, &start, &time);
  EXPECT_EQ(got["postgresql.db_size"].count({{"database", dropped}}), 1u);
  ExpectNoSessionOfTheReceiver();
  ASSERT_FALSE(Observer().Query(Background(), "DROP DATABASE " + dropped).err);
  consumer_->Release();

  std::optional<pdata::Metrics> second = consumer_->Next();
  ASSERT_TRUE(second.has_value());
  ExpectNoSessionOfTheReceiver();
  got = FiguresOf(*second, &start, &time);
  const Figures want = StableFigures({"kelda", "vorn"});
  for (const auto& [metric, points] : want) EXPECT_EQ(got[metric], points) << metric;
  for (const char* metric : {"postgresql.commits", "postgresql.rollbacks"}) {
    std::set<std::string> named;
    for (const auto& [attributes, value] : got[metric]) named.insert(attributes[0].second);
    EXPECT_EQ(named, (std::set<std::string>{"kelda", "vorn"})) << metric;
  }
  // Both per-table queries of the dropped database failed, and said why.
  std::vector<std::string> failures;
  for (const logging::Entry& e : logs_->All()) {
    if (e.message.starts_with("Errors encountered while fetching")) {
      failures.push_back(e.fields.at(0).text);
    }
  }
  EXPECT_THAT(failures, SizeIs(2));
  EXPECT_THAT(failures, Each(HasSubstr("database \"" + dropped + "\" does not exist")));
  consumer_->Release();
}

// A server that accepts connections and never answers (its postmaster
// stopped) holds the scrape in flight, but not Shutdown, which cancels it; the
// cycle then ends as for any failed query, and once the server can act again
// no session of the receiver is left.
TEST_P(ReceiverTest, ShutdownEndsAScrapeThatASilentServerHolds) {
  consumer_->Open();
  auto took = std::make_shared<std::chrono::steady_clock::duration>();
  sql::testing::StoppedProcess postmaster(server_->postmaster_pid);
  ASSERT_FALSE(postmaster.err()) << postmaster.err().message();
  Start(ReceiverConfig());
  // Every scrape connects anew, and the stopped server holds the first one
  // for good: after ten collection intervals it is in flight.
  std::this_thread::sleep_for(1s);

  std::future<Error> shutdown = ShutdownOnItsOwnThread(took);
  ASSERT_EQ(shutdown.wait_for(kGuard), std::future_status::ready) << "Shutdown is held";
  EXPECT_FALSE(shutdown.get());
  EXPECT_LT(*took, 2s);
  postmaster.Resume();

  std::vector<std::string> logged;
  for (const logging::Entry& e : logs_->All()) {
    logged.push_back(e.message + ": " + (e.fields.empty() ? "" : e.fields[0].text));
  }
  EXPECT_THAT(logged, Contains("Failed to request list of databases from postgres: "
                               "context canceled"));
  EXPECT_THAT(logged, Contains("Error scraping metrics: context canceled"));
  ExpectNoSessionOfTheReceiver();
}

INSTANTIATE_TEST_SUITE_P(Transports, ReceiverTest, ::testing::Values("tcp", "unix"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace ambrel::postgresqlreceiver
