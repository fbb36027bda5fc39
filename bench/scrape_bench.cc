// One scrape of N databases with M tables each, next to the same statistics
// queries over libpq connections that are already open: one to the server's
// default database for the cross-database queries and one per database for
// the per-table ones (a session sees the table statistics of its own database
// only). The difference is what a scrape adds: opening 1 + N sessions (with
// their password exchange), and turning the rows into metrics. Both report
// the median wall time of 15 single runs (see bench/README.md for figures).
//
// Run (optimised build, against a throw-away server):
//   cmake --preset default && cmake --build --preset default --target bench_scrape &&
//   scripts/with-postgres.sh ./build/default/bench/bench_scrape
// AMBREL_BENCH_DATABASES and AMBREL_BENCH_TABLES in the environment set N
// (1 to 30: a scrape holds 1 + N sessions, and the server takes 40) and M.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/logging/logger.h"
#include "platform/sql/db.h"
#include "platform/sql/testing/server.h"
#include "platform/text/numbers.h"
#include "receiver/postgresqlreceiver/client.h"
#include "receiver/postgresqlreceiver/config.h"
#include "receiver/postgresqlreceiver/connstring.h"
#include "receiver/postgresqlreceiver/scraper.h"

namespace ambrel::postgresqlreceiver {
namespace {

constexpr int kRepetitions = 15;

sql::testing::TestServer server;
std::vector<std::string> databases;  // the seeded ones
std::shared_ptr<Config> config;      // scrapes exactly those

void fail(const std::string& what, const Error& err) {
  std::fprintf(stderr, "bench_scrape: %s: %s\n", what.c_str(), err.message().c_str());
  std::exit(1);
}

int64_t fromEnvironment(const char* name, int64_t fallback, int64_t max) {
  const char* value = std::getenv(name);
  if (value == nullptr) return fallback;
  auto [n, err] = text::ParseInt(value);
  if (err || n < 1 || n > max) {
    fail(std::string(name) + " must be from 1 to " + std::to_string(max), err);
  }
  return n;
}

postgreSQLConfig settingsFor(const std::string& database) {
  postgreSQLConfig settings{
      .username = server.user,
      .password = server.password,
      .database = database,
      .address = {.Endpoint = server.host + ":" + server.port, .Transport = "tcp"},
      .tls = {}};
  settings.tls.Insecure = true;
  return settings;
}

sql::DB connect(const std::string& database) {
  auto [conninfo, err] = connectionString(settingsFor(database));
  if (err) fail("connection string", err);
  auto [db, openErr] = sql::DB::Open(conninfo);
  if (openErr) fail("open", openErr);
  return std::move(db);
}

void exec(sql::DB& db, const std::string& statement) {
  if (Error err = db.Query(Background(), statement).err) fail(statement, err);
}

// Databases bench_0 ... bench_{n-1}, each with m tables of ten rows and a
// primary key.
void seed(int64_t n, int64_t m) {
  sql::DB admin = connect(server.user);
  for (int64_t i = 0; i < n; ++i) {
    const std::string name = "bench_" + std::to_string(i);
    exec(admin, "CREATE DATABASE " + name);
    sql::DB db = connect(name);
    exec(db, "DO $$ BEGIN FOR i IN 1.." + std::to_string(m) +
                 " LOOP EXECUTE format('CREATE TABLE t%s (id integer PRIMARY KEY, note text)', "
                 "i); EXECUTE format('INSERT INTO t%s SELECT g, ''n'' || g FROM "
                 "generate_series(1, 10) AS g', i); END LOOP; END $$");
    databases.push_back(name);
  }
  config = createDefaultConfig();
  config->Username = server.user;
  config->Password = server.password;
  config->Endpoint = server.host + ":" + server.port;
  config->Insecure = true;
  config->Databases = databases;
}

void BM_Scrape(benchmark::State& state) {
  std::shared_ptr<postgreSQLScraper> scraper =
      newPostgreSQLScraper(logging::NewNop(), config, std::make_shared<defaultClientFactory>());
  int64_t points = 0;
  for (auto _ : state) {
    auto [md, err] = scraper->scrape(Background());
    if (err) fail("scrape", err);
    points = md.DataPointCount();
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_Scrape)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

void BM_SameQueriesOverOpenConnections(benchmark::State& state) {
  auto open = [](const std::string& database) {
    auto [c, err] = newPostgreSQLClient(settingsFor(database));
    if (err) fail("client", err);
    if (Error queryErr = c->listDatabases(Background()).err) fail("connect", queryErr);
    return c;
  };
  std::shared_ptr<postgreSQLClient> serverWide = open("");
  std::vector<std::shared_ptr<postgreSQLClient>> perDatabase;
  for (const std::string& database : databases) perDatabase.push_back(open(database));
  int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    for (auto get :
         {&client::getCommitsAndRollbacks, &client::getDatabaseSize, &client::getBackends}) {
      auto [stats, err] = ((*serverWide).*get)(Background(), databases);
      if (err) fail("cross-database query", err);
      rows += static_cast<int64_t>(stats.size());
    }
    for (const std::shared_ptr<postgreSQLClient>& c : perDatabase) {
      for (auto get : {&client::getBlocksReadByTable, &client::getDatabaseTableMetrics}) {
        auto [stats, err] = ((*c).*get)(Background());
        if (err) fail("per-table query", err);
        rows += static_cast<int64_t>(stats.size());
      }
    }
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SameQueriesOverOpenConnections)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace ambrel::postgresqlreceiver

int main(int argc, char** argv) {
  using namespace ambrel::postgresqlreceiver;
  auto [found, err] = ambrel::sql::testing::TestServerFromEnvironment();
  if (err) fail("server", err);
  server = found;
  const int64_t n = fromEnvironment("AMBREL_BENCH_DATABASES", 10, 30);
  const int64_t m = fromEnvironment("AMBREL_BENCH_TABLES", 100, 10000);
  seed(n, m);
  std::printf("%lld databases x %lld tables\n", static_cast<long long>(n),
              static_cast<long long>(m));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
