/*
 * Runs the receiver's statistics queries and turns their rows into MetricStat values. Each
 * statistics operation names a constant StatsQuery; RunStatsQuery picks the path for its scope
 * and, for cross-database queries, adds the database filter; collectStatsFromQuery then executes
 * the text and converts the rows. Listing the databases skips that path because its rows are plain
 * names. A failure at any step is returned at once in place of rows.
 */
#include "receiver/postgresqlreceiver/client.h"

#include <utility>

#include "platform/text/quote.h"
#include "receiver/postgresqlreceiver/queries.h"

namespace ambrel::postgresqlreceiver {

namespace {

// Where a statistics query looks. A cross-database query has a database
// column first and takes the database filter; a per-table query reads the
// tables of the client's own database, has a table column first and runs
// unchanged.
enum class Scope { kCrossDatabase, kPerTable };

// One statistics query: its text, scope and grouping and the names of its
// fields.
struct StatsQuery {
  // The text and the field span are views that own nothing. The field arrays below are at
  // namespace scope, so they outlive the descriptors and can be used in constant expressions.
  std::string_view text;
  Scope scope;
  GroupBy group_by;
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

constexpr StatsQuery kCommitsAndRollbacks{kCommitsAndRollbacksQuery, Scope::kCrossDatabase,
                                          GroupBy::kNone, kCommitsAndRollbacksFields};
// The one descriptor that asks for grouping by database; the others pass kNone.
constexpr StatsQuery kBackends{kBackendsQuery, Scope::kCrossDatabase, GroupBy::kDatabase,
                               kBackendsFields};
constexpr StatsQuery kDatabaseSize{kDatabaseSizeQuery, Scope::kCrossDatabase, GroupBy::kNone,
                                   kDatabaseSizeFields};
constexpr StatsQuery kDatabaseTableMetrics{kDatabaseTableMetricsQuery, Scope::kPerTable,
                                           GroupBy::kNone, kDatabaseTableMetricsFields};
constexpr StatsQuery kBlocksReadByTable{kBlocksReadByTableQuery, Scope::kPerTable, GroupBy::kNone,
                                        kBlocksReadByTableFields};

Error CheckDatabaseNames(const std::vector<std::string>& databases) {
  for (const std::string& name : databases) {
    // libpq reads a text parameter as a C string that ends at the first NUL, so a name such as
    // "a\0b" could be taken for "a" and select a different database.
    if (name.find('\0') != std::string::npos) {
      return errors::New("database name " + text::Quote(name) + " holds a NUL byte");
    }
  }
  return Error();
}

// Runs `query`: a per-table query unchanged, a cross-database one limited
// to `databases` (all of them when the list is empty).
Result<std::vector<MetricStat>> RunStatsQuery(postgreSQLClient& c, const Context& ctx,
                                              const StatsQuery& query,
                                              const std::vector<std::string>& databases = {}) {
  // The database list plays no part here. The per-table callers leave it at its empty default.
  if (query.scope == Scope::kPerTable) {
    return c.collectStatsFromQuery(ctx, query.text, {}, kTableColumn, query.fields);
  }
  // The check has to come before the query runs, so that a refused name sends nothing to the
  // server.
  if (Error err = CheckDatabaseNames(databases)) return err;
  // The filter is built from the number of names alone; the names travel separately as parameters.
  // Two databases give a count of 2 and two bound values, and these must stay equal.
  return c.collectStatsFromQuery(
      ctx, filterQueryByDatabases(query.text, databases.size(), query.group_by), databases,
      kDatabaseColumn, query.fields);
}

}  // namespace

Result<std::shared_ptr<postgreSQLClient>> newPostgreSQLClient(const postgreSQLConfig& cfg) {
  auto [conninfo, err] = ConnectionString(cfg);
  if (err) return err;
  auto [db, open_err] = sql::DB::Open(conninfo);
  if (open_err) return open_err;
  // The constructor is private and this function is a friend, so it calls new itself;
  // std::make_shared could not reach the constructor. The configured database name is kept to
  // label rows that carry no database column.
  return std::shared_ptr<postgreSQLClient>(new postgreSQLClient(std::move(db), cfg.database));
}

Error postgreSQLClient::Close() { return client_.Close(); }

Result<std::vector<MetricStat>> postgreSQLClient::collectStatsFromQuery(
    const Context& ctx, std::string_view query, std::span<const std::string> params,
    KeyColumns key_columns, std::span<const std::string_view> fields) {
  auto [rows, err] = client_.Query(ctx, query, params);
  if (err) return err;
  return MetricStatsFromRows(rows, database_, key_columns, fields);
}

Result<std::vector<MetricStat>> postgreSQLClient::getBackends(
    const Context& ctx, const std::vector<std::string>& databases) {
  return RunStatsQuery(*this, ctx, kBackends, databases);
}

Result<std::vector<MetricStat>> postgreSQLClient::getBlocksReadByTable(const Context& ctx) {
  return RunStatsQuery(*this, ctx, kBlocksReadByTable);
}

Result<std::vector<MetricStat>> postgreSQLClient::getCommitsAndRollbacks(
    const Context& ctx, const std::vector<std::string>& databases) {
  return RunStatsQuery(*this, ctx, kCommitsAndRollbacks, databases);
}

Result<std::vector<MetricStat>> postgreSQLClient::getDatabaseSize(
    const Context& ctx, const std::vector<std::string>& databases) {
  return RunStatsQuery(*this, ctx, kDatabaseSize, databases);
}

Result<std::vector<MetricStat>> postgreSQLClient::getDatabaseTableMetrics(const Context& ctx) {
  return RunStatsQuery(*this, ctx, kDatabaseTableMetrics);
}

Result<std::vector<std::string>> postgreSQLClient::listDatabases(const Context& ctx) {
  auto [rows, err] = client_.Query(ctx, kListDatabasesQuery);
  if (err) return err;
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(rows.NumRows()));
  for (const sql::Row& row : rows) {
    // Each name is scanned straight into a new element of the list. If one scan fails, the names
    // read so far are dropped and only the error is returned.
    if (Error scan_err = row.Scan(names.emplace_back())) return scan_err;
  }
  return names;
}

}  // namespace ambrel::postgresqlreceiver
