#include "receiver/postgresqlreceiver/client.h"

#include <utility>

#include "platform/text/quote.h"
#include "receiver/postgresqlreceiver/queries.h"

namespace ambrel::postgresqlreceiver {

namespace {

// One statistics query: its text and the names of its fields. A
// cross-database query has a database column first and takes the database
// filter; a per-table query has a table column first and runs unchanged.
struct statsQuery {
  std::string_view text;
  bool crossDatabase;
  bool groupBy;
  std::span<const std::string_view> fields;
};

constexpr std::string_view kCommitsAndRollbacksFields[] = {"xact_commit", "xact_rollback"};
constexpr std::string_view kBackendsFields[] = {"count"};
constexpr std::string_view kDatabaseSizeFields[] = {"db_size"};
constexpr std::string_view kDatabaseTableMetricsFields[] = {"live", "dead", "ins",
                                                            "upd",  "del",  "hot_upd"};
constexpr std::string_view kBlocksReadByTableFields[] = {"heap_read", "heap_hit",   "idx_read",
                                                         "idx_hit",   "toast_read", "toast_hit",
                                                         "tidx_read", "tidx_hit"};

constexpr statsQuery kCommitsAndRollbacks{kCommitsAndRollbacksQuery, true, false,
                                          kCommitsAndRollbacksFields};
constexpr statsQuery kBackends{kBackendsQuery, true, true, kBackendsFields};
constexpr statsQuery kDatabaseSize{kDatabaseSizeQuery, true, false, kDatabaseSizeFields};
constexpr statsQuery kDatabaseTableMetrics{kDatabaseTableMetricsQuery, false, false,
                                           kDatabaseTableMetricsFields};
constexpr statsQuery kBlocksReadByTable{kBlocksReadByTableQuery, false, false,
                                        kBlocksReadByTableFields};

Error checkDatabaseNames(const std::vector<std::string>& databases) {
  for (const std::string& name : databases) {
    if (name.find('\0') != std::string::npos) {
      return errors::New("database name " + text::Quote(name) + " holds a NUL byte");
    }
  }
  return Error();
}

// Runs `query`: a per-table query unchanged, a cross-database one limited
// to `databases` (all of them when the list is empty).
Result<std::vector<MetricStat>> runStatsQuery(postgreSQLClient& c, const Context& ctx,
                                              const statsQuery& query,
                                              const std::vector<std::string>& databases = {}) {
  if (!query.crossDatabase) {
    return c.collectStatsFromQuery(ctx, query.text, {}, false, true, query.fields);
  }
  if (Error err = checkDatabaseNames(databases)) return err;
  return c.collectStatsFromQuery(
      ctx, filterQueryByDatabases(query.text, databases.size(), query.groupBy), databases, true,
      false, query.fields);
}

}  // namespace

Result<std::shared_ptr<postgreSQLClient>> newPostgreSQLClient(const postgreSQLConfig& cfg) {
  auto [conninfo, err] = connectionString(cfg);
  if (err) return err;
  auto [db, openErr] = sql::DB::Open(conninfo);
  if (openErr) return openErr;
  return std::shared_ptr<postgreSQLClient>(new postgreSQLClient(std::move(db), cfg.database));
}

Error postgreSQLClient::Close() { return client_.Close(); }

Result<std::vector<MetricStat>> postgreSQLClient::collectStatsFromQuery(
    const Context& ctx, std::string_view query, std::span<const std::string> params,
    bool includeDatabase, bool includeTable, std::span<const std::string_view> fields) {
  auto [rows, err] = client_.Query(ctx, query, params);
  if (err) return err;
  return metricStatsFromRows(rows, database_, includeDatabase, includeTable, fields);
}

Result<std::vector<MetricStat>> postgreSQLClient::getBackends(
    const Context& ctx, const std::vector<std::string>& databases) {
  return runStatsQuery(*this, ctx, kBackends, databases);
}

Result<std::vector<MetricStat>> postgreSQLClient::getBlocksReadByTable(const Context& ctx) {
  return runStatsQuery(*this, ctx, kBlocksReadByTable);
}

Result<std::vector<MetricStat>> postgreSQLClient::getCommitsAndRollbacks(
    const Context& ctx, const std::vector<std::string>& databases) {
  return runStatsQuery(*this, ctx, kCommitsAndRollbacks, databases);
}

Result<std::vector<MetricStat>> postgreSQLClient::getDatabaseSize(
    const Context& ctx, const std::vector<std::string>& databases) {
  return runStatsQuery(*this, ctx, kDatabaseSize, databases);
}

Result<std::vector<MetricStat>> postgreSQLClient::getDatabaseTableMetrics(const Context& ctx) {
  return runStatsQuery(*this, ctx, kDatabaseTableMetrics);
}

Result<std::vector<std::string>> postgreSQLClient::listDatabases(const Context& ctx) {
  auto [rows, err] = client_.Query(ctx, kListDatabasesQuery);
  if (err) return err;
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(rows.NumRows()));
  for (const sql::Row& row : rows) {
    if (Error scanErr = row.Scan(names.emplace_back())) return scanErr;
  }
  return names;
}

}  // namespace ambrel::postgresqlreceiver
