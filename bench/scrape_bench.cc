// One scrape of N databases with M tables each, next to the same statistics
// queries over libpq connections that are already open: one to the server's
// default database for the cross-database queries and one per database for
// the per-table ones (a session sees the table statistics of its own database
// only). The difference is what a scrape adds: opening 1 + N sessions (with
// their password exchange), and turning the rows into metrics. Both time
// single runs, 15 unless --benchmark_repetitions says otherwise, and report
// their median wall time and spread (figures: bench/README.md). A benchmark
// BM_<Op> times the function <Op> (bench/run.sh counts its instructions).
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

[[noreturn]] void Fail(const std::string& what, const Error& err) {
  std::fprintf(stderr, "bench_scrape: %s: %s\n", what.c_str(), err.message().c_str());
  std::exit(1);
}

int64_t FromEnvironment(const char* name, int64_t fallback, int64_t max) {
  const char* value = std::getenv(name);
  if (value == nullptr) return fallback;
  auto [n, err] = text::ParseInt(value);
  if (err || n < 1 || n > max) {
    Fail(std::string(name) + " must be from 1 to " + std::to_string(max), err);
  }
  return n;
}

postgreSQLConfig SettingsFor(const std::string& database) {
  postgreSQLConfig settings{
      .username = server.user,
      .password = server.password,
      .database = database,
      .address = {.Endpoint = server.host + ":" + server.port, .Transport = "tcp"},
      .tls = {}};
  settings.tls.Insecure = true;
  return settings;
}

sql::DB Connect(const std::string& database) {
  auto [conninfo, err] = ConnectionString(SettingsFor(database));
  if (err) Fail("connection string", err);
  auto [db, open_err] = sql::DB::Open(conninfo);
  if (open_err) Fail("open", open_err);
  return std::move(db);
}

void Exec(sql::DB& db, const std::string& statement) {
  if (Error err = db.Query(Background(), statement).err) Fail(statement, err);
}

// Databases bench_0 ... bench_{n-1}, made afresh (so that runs can follow
// each other on one server), each with m tables of ten rows and a primary key.
void Seed(int64_t n, int64_t m) {
  sql::DB admin = Connect(server.user);
  for (int64_t i = 0; i < n; ++i) {
    const std::string name = "bench_" + std::to_string(i);
    Exec(admin, "DROP DATABASE IF EXISTS " + name);
    Exec(admin, "CREATE DATABASE " + name);
    sql::DB db = Connect(name);
    Exec(db, "DO $$ BEGIN FOR i IN 1.." + std::to_string(m) +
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

// ---- one run of each side, kept out of line so that callgrind can count it ----

// The points of one scrape.
[[gnu::noinline, gnu::noclone]] int64_t Scrape(postgreSQLScraper& scraper) {
  auto [md, err] = scraper.scrape(Background());
  if (err) Fail("scrape", err);
  return md.DataPointCount();
}

// The rows of one round of the queries over the open connections.
[[gnu::noinline, gnu::noclone]] int64_t SameQueriesOverOpenConnections(
    postgreSQLClient& server_wide,
    const std::vector<std::shared_ptr<postgreSQLClient>>& per_database) {
  int64_t rows = 0;
  for (auto get :
       {&client::getCommitsAndRollbacks, &client::getDatabaseSize, &client::getBackends}) {
    auto [stats, err] = (server_wide.*get)(Background(), databases);
    if (err) Fail("cross-database query", err);
    rows += static_cast<int64_t>(stats.size());
  }
  for (const std::shared_ptr<postgreSQLClient>& c : per_database) {
    for (auto get : {&client::getBlocksReadByTable, &client::getDatabaseTableMetrics}) {
      auto [stats, err] = ((*c).*get)(Background());
      if (err) Fail("per-table query", err);
      rows += static_cast<int64_t>(stats.size());
    }
  }
  return rows;
}

// ---- the benchmarks: single runs, repeated (see main) ----

void BM_Scrape(benchmark::State& state) {
  std::shared_ptr<postgreSQLScraper> scraper =
      newPostgreSQLScraper(logging::NewNop(), config, std::make_shared<defaultClientFactory>());
  int64_t points = 0;
  for (auto _ : state) points = Scrape(*scraper);
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_Scrape)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SameQueriesOverOpenConnections(benchmark::State& state) {
  auto open = [](const std::string& database) {
    auto [c, err] = newPostgreSQLClient(SettingsFor(database));
    if (err) Fail("client", err);
    if (Error query_err = c->listDatabases(Background()).err) Fail("connect", query_err);
    return c;
  };
  std::shared_ptr<postgreSQLClient> server_wide = open("");
  std::vector<std::shared_ptr<postgreSQLClient>> per_database;
  for (const std::string& database : databases) per_database.push_back(open(database));
  int64_t rows = 0;
  for (auto _ : state) rows = SameQueriesOverOpenConnections(*server_wide, per_database);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SameQueriesOverOpenConnections)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace ambrel::postgresqlreceiver

int main(int argc, char** argv) {
  using namespace ambrel::postgresqlreceiver;
  auto [found, err] = ambrel::sql::testing::TestServerFromEnvironment();
  if (err) Fail("server", err);
  server = found;
  const int64_t n = FromEnvironment("AMBREL_BENCH_DATABASES", 10, 30);
  const int64_t m = FromEnvironment("AMBREL_BENCH_TABLES", 100, 10000);
  Seed(n, m);
  std::printf("%lld databases x %lld tables\n", static_cast<long long>(n),
              static_cast<long long>(m));
  // Defaults ahead of the command line's flags, which override them (the last
  // of a flag wins).
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(kRepetitions);
  std::string aggregates_only = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args{argv[0], repetitions.data(), aggregates_only.data()};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
