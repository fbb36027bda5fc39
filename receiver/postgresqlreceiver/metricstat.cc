/*
 * Turns scanned query rows into named statistics and looks them up by name. Key cells come first,
 * and the remaining cells pair with `fields` by position.
 */
#include "receiver/postgresqlreceiver/metricstat.h"

namespace ambrel::postgresqlreceiver {

const std::string* MetricStat::Find(std::string_view key) const {
  for (const auto& [name, value] : stats) {
    if (name == key) return &value;
  }
  return nullptr;
}

Result<std::vector<MetricStat>> MetricStatsFromRows(const sql::Rows& rows,
                                                    std::string_view database,
                                                    KeyColumns key_columns,
                                                    std::span<const std::string_view> fields) {
  // Counts the leading key cells: 1 for a table column alone, 2 for both, which puts the table at
  // `cells[1]`.
  const std::size_t first = std::size_t{key_columns.database} + std::size_t{key_columns.table};
  std::vector<std::string> cells(first + fields.size());
  std::vector<MetricStat> stats;
  stats.reserve(static_cast<std::size_t>(rows.NumRows()));
  for (const sql::Row& row : rows) {
    // Refills the cells moved from in the previous round; an error discards the rows built so far.
    if (Error err = row.Scan(cells)) return err;
    MetricStat& stat = stats.emplace_back();
    stat.database = key_columns.database ? std::move(cells[0]) : std::string(database);
    if (key_columns.table) stat.table = std::move(cells[first - 1]);
    stat.stats.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      stat.stats.emplace_back(fields[i], std::move(cells[first + i]));
    }
  }
  return stats;
}

}  // namespace ambrel::postgresqlreceiver
