// Test doubles of the statistics client and of the client factory, with
// canned rows, for scraping without a server.
//
//   auto factory = std::make_shared<testing::StrictMock<mockClientFactory>>();
//   factory->initMocks({"vorn", "kelda"});
//   auto scraper = newPostgreSQLScraper(logging::NewNop(), createDefaultConfig(), factory);
//
// The doubles are strict: a call that no expectation matches (another
// operation, another database list or name) fails the test.
#ifndef AMBREL_RECEIVER_POSTGRESQLRECEIVER_CLIENT_MOCK_H_
#define AMBREL_RECEIVER_POSTGRESQLRECEIVER_CLIENT_MOCK_H_

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/context/context.h"
#include "platform/errors/error.h"
#include "receiver/postgresqlreceiver/client.h"
#include "receiver/postgresqlreceiver/config.h"
#include "receiver/postgresqlreceiver/metricstat.h"

namespace ambrel::postgresqlreceiver {

class mockClient : public client {
 public:
  MOCK_METHOD(Error, Close, (), (override));
  MOCK_METHOD(Result<std::vector<MetricStat>>, getBackends,
              (const Context& ctx, const std::vector<std::string>& databases), (override));
  MOCK_METHOD(Result<std::vector<MetricStat>>, getBlocksReadByTable, (const Context& ctx),
              (override));
  MOCK_METHOD(Result<std::vector<MetricStat>>, getCommitsAndRollbacks,
              (const Context& ctx, const std::vector<std::string>& databases), (override));
  MOCK_METHOD(Result<std::vector<MetricStat>>, getDatabaseSize,
              (const Context& ctx, const std::vector<std::string>& databases), (override));
  MOCK_METHOD(Result<std::vector<MetricStat>>, getDatabaseTableMetrics, (const Context& ctx),
              (override));
  MOCK_METHOD(Result<std::vector<std::string>>, listDatabases, (const Context& ctx), (override));

  // Expects `Close` and, for a database (`database` not empty, at position
  // `index` of the list), the two per-table queries with the canned rows of
  // that database; for the server (`database` empty), the listing, which
  // gives `databases`, and the three cross-database queries with exactly
  // `databases` as their argument, one canned row per database. Any number of
  // calls match, none included; no result is an error.
  void initMocks(const std::string& database, const std::vector<std::string>& databases, int index);
};

class mockClientFactory : public postgreSQLClientFactory {
 public:
  // Answers a name that no expectation matches with an error rather than
  // with no client.
  mockClientFactory();

  MOCK_METHOD(Result<std::shared_ptr<client>>, getClient,
              (const Config& cfg, const std::string& database), (override));

  // Makes a strict server double ("") and one strict double per database of
  // `databases`, sets them up with `initMocks`, and expects `getClient` for
  // each of those names (any number of times), giving its double.
  void initMocks(const std::vector<std::string>& databases);

  // The doubles that `initMocks` made, by database name ("" for the server),
  // for tests that add expectations of their own (newer ones take
  // precedence).
  std::map<std::string, std::shared_ptr<::testing::StrictMock<mockClient>>> clients;
};

// The canned rows of the per-database double for `database` at `index`.
std::vector<MetricStat> CannedDatabaseTableMetrics(const std::string& database, int index);
std::vector<MetricStat> CannedBlocksReadByTable(const std::string& database, int index);

// The canned rows of the server double for `databases`: one per database, in
// list order.
std::vector<MetricStat> CannedCommitsAndRollbacks(const std::vector<std::string>& databases);
std::vector<MetricStat> CannedDatabaseSize(const std::vector<std::string>& databases);
std::vector<MetricStat> CannedBackends(const std::vector<std::string>& databases);

}  // namespace ambrel::postgresqlreceiver

#endif  // AMBREL_RECEIVER_POSTGRESQLRECEIVER_CLIENT_MOCK_H_
