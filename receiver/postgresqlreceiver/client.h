// The statistics source of the receiver: the `client` and
// `postgreSQLClientFactory` contracts and the SQL client that implements the
// first over libpq.
#ifndef AMBREL_RECEIVER_POSTGRESQLRECEIVER_CLIENT_H_
#define AMBREL_RECEIVER_POSTGRESQLRECEIVER_CLIENT_H_

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/context/context.h"
#include "platform/errors/error.h"
#include "platform/sql/db.h"
#include "receiver/postgresqlreceiver/config.h"
#include "receiver/postgresqlreceiver/connstring.h"
#include "receiver/postgresqlreceiver/metricstat.h"

namespace ambrel::postgresqlreceiver {

// A source of statistics rows, bound to one database or to the server's
// default database. Used by one scrape at a time; every operation waits for
// its query and ends early, with the context's error, when the context is
// cancelled or its deadline passes. An operation that fails returns no rows.
class client {
 public:
  virtual ~client() = default;

  // Releases the connection. The client is not used afterwards.
  virtual Error Close() = 0;

  // Sessions per database (field "count"), for the databases in `databases`;
  // an empty list means every database.
  virtual Result<std::vector<MetricStat>> getBackends(
      const Context& ctx, const std::vector<std::string>& databases) = 0;
  // Block reads and hits of each table of the client's database (fields
  // "heap_read", "heap_hit", "idx_read", "idx_hit", "toast_read",
  // "toast_hit", "tidx_read", "tidx_hit").
  virtual Result<std::vector<MetricStat>> getBlocksReadByTable(const Context& ctx) = 0;
  // Committed and rolled-back transactions per database (fields
  // "xact_commit", "xact_rollback").
  virtual Result<std::vector<MetricStat>> getCommitsAndRollbacks(
      const Context& ctx, const std::vector<std::string>& databases) = 0;
  // Disk usage in bytes per database that is not a template (field "db_size").
  virtual Result<std::vector<MetricStat>> getDatabaseSize(
      const Context& ctx, const std::vector<std::string>& databases) = 0;
  // Row counts and row operations of each table of the client's database
  // (fields "live", "dead", "ins", "upd", "del", "hot_upd").
  virtual Result<std::vector<MetricStat>> getDatabaseTableMetrics(const Context& ctx) = 0;
  // The names of the server's databases that are not templates.
  virtual Result<std::vector<std::string>> listDatabases(const Context& ctx) = 0;
};

// A maker of clients: one for the named database, or for the server's
// default database when `database` is empty.
class postgreSQLClientFactory {
 public:
  virtual ~postgreSQLClientFactory() = default;
  virtual Result<std::shared_ptr<client>> getClient(const Config& cfg,
                                                    const std::string& database) = 0;
};

// The SQL client. It connects on its first query and keeps that connection
// until `Close` or its destruction.
//
// Database names never change what a query does: the filter of the
// cross-database queries passes them as bound parameters, and a name holding
// a NUL byte is refused before anything is sent.
class postgreSQLClient final : public client {
 public:
  Error Close() override;

  Result<std::vector<MetricStat>> getBackends(const Context& ctx,
                                              const std::vector<std::string>& databases) override;
  Result<std::vector<MetricStat>> getBlocksReadByTable(const Context& ctx) override;
  Result<std::vector<MetricStat>> getCommitsAndRollbacks(
      const Context& ctx, const std::vector<std::string>& databases) override;
  Result<std::vector<MetricStat>> getDatabaseSize(
      const Context& ctx, const std::vector<std::string>& databases) override;
  Result<std::vector<MetricStat>> getDatabaseTableMetrics(const Context& ctx) override;
  Result<std::vector<std::string>> listDatabases(const Context& ctx) override;

  // Runs `query` with `params` bound to $1, $2, ... and turns its rows,
  // which lead with `key_columns`, into statistics rows (see
  // `MetricStatsFromRows`; rows without a database column describe the
  // client's database). The operations above are made of it; it is public
  // for the tests of this package.
  Result<std::vector<MetricStat>> collectStatsFromQuery(const Context& ctx, std::string_view query,
                                                        std::span<const std::string> params,
                                                        KeyColumns key_columns,
                                                        std::span<const std::string_view> fields);

 private:
  friend Result<std::shared_ptr<postgreSQLClient>> newPostgreSQLClient(const postgreSQLConfig& cfg);
  postgreSQLClient(sql::DB db, std::string database)
      : client_(std::move(db)), database_(std::move(database)) {}

  sql::DB client_;
  std::string database_;
};

// A client for `cfg`, made without connecting. Fails when the endpoint is not
// host:port or a setting holds a NUL byte (see `ConnectionString`); errors
// never hold the password.
Result<std::shared_ptr<postgreSQLClient>> newPostgreSQLClient(const postgreSQLConfig& cfg);

}  // namespace ambrel::postgresqlreceiver

#endif  // AMBREL_RECEIVER_POSTGRESQLRECEIVER_CLIENT_H_
