// The statistics queries of the client and the database filter of the
// cross-database ones.
#ifndef AMBREL_RECEIVER_POSTGRESQLRECEIVER_QUERIES_H_
#define AMBREL_RECEIVER_POSTGRESQLRECEIVER_QUERIES_H_

#include <span>
#include <string>
#include <string_view>

namespace ambrel::postgresqlreceiver {

// Cross-database queries: a database column first, then the fields. Each
// gets the database filter (`filterQueryByDatabases`).
inline constexpr std::string_view kCommitsAndRollbacksQuery =
    "SELECT datname, xact_commit, xact_rollback FROM pg_stat_database";
inline constexpr std::string_view kBackendsQuery =
    "SELECT datname, count(*) as count from pg_stat_activity";
inline constexpr std::string_view kDatabaseSizeQuery =
    "SELECT datname, pg_database_size(datname) FROM pg_catalog.pg_database "
    "WHERE datistemplate = false";

// Per-table queries of the client's own database: a table column first, then
// the fields. Run unchanged.
inline constexpr std::string_view kDatabaseTableMetricsQuery =
    "SELECT schemaname || '.' || relname AS table,\n"
    "\tn_live_tup AS live,\n"
    "\tn_dead_tup AS dead,\n"
    "\tn_tup_ins AS ins,\n"
    "\tn_tup_upd AS upd,\n"
    "\tn_tup_del AS del,\n"
    "\tn_tup_hot_upd AS hot_upd\n"
    "\tFROM pg_stat_user_tables;";
inline constexpr std::string_view kBlocksReadByTableQuery =
    "SELECT schemaname || '.' || relname AS table, \n"
    "\tcoalesce(heap_blks_read, 0) AS heap_read, \n"
    "\tcoalesce(heap_blks_hit, 0) AS heap_hit, \n"
    "\tcoalesce(idx_blks_read, 0) AS idx_read, \n"
    "\tcoalesce(idx_blks_hit, 0) AS idx_hit, \n"
    "\tcoalesce(toast_blks_read, 0) AS toast_read, \n"
    "\tcoalesce(toast_blks_hit, 0) AS toast_hit, \n"
    "\tcoalesce(tidx_blks_read, 0) AS tidx_read, \n"
    "\tcoalesce(tidx_blks_hit, 0) AS tidx_hit \n"
    "\tFROM pg_statio_user_tables;";

inline constexpr std::string_view kListDatabasesQuery =
    "SELECT datname FROM pg_database\n\tWHERE datistemplate = false;";

// Whether a cross-database query's rows are grouped by database.
enum class GroupBy { kNone, kDatabase };

// `base_query` limited to the databases named by the bound parameters $1 to
// $`databases`, then grouped as `group_by` says, and ended with a
// semicolon. The clause is " AND datname IN ($1,$2,...)" when the base
// query contains "WHERE", else the same with WHERE; no databases give no
// clause. The names themselves never enter the text: they travel as the
// query's parameters, in the same order.
std::string filterQueryByDatabases(std::string_view base_query, std::size_t databases,
                                   GroupBy group_by);

}  // namespace ambrel::postgresqlreceiver

#endif  // AMBREL_RECEIVER_POSTGRESQLRECEIVER_QUERIES_H_
