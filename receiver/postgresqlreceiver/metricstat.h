// One statistics row of a client, and its making from query rows.
#ifndef AMBREL_RECEIVER_POSTGRESQLRECEIVER_METRICSTAT_H_
#define AMBREL_RECEIVER_POSTGRESQLRECEIVER_METRICSTAT_H_

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errors/error.h"
#include "platform/sql/rows.h"

namespace ambrel::postgresqlreceiver {

struct MetricStat {
  // The database the row describes.
  std::string database{};
  // The schema-qualified table ("schema.table") of a per-table row; empty
  // for the cross-database queries.
  std::string table{};
  // Field name and cell text, one entry per field of the query, in the
  // query's column order; no name appears twice.
  std::vector<std::pair<std::string, std::string>> stats{};

  // The text of field `key`, or null when the row has no such field.
  const std::string* Find(std::string_view key) const;

  friend bool operator==(const MetricStat&, const MetricStat&) = default;
};

// The key columns that lead each row of a statistics query, before its
// fields: the database column first when `database` is set, then the table
// column when `table` is set.
struct KeyColumns {
  bool database = false;
  bool table = false;
};

// The rows of a cross-database query lead with the database, those of a
// per-table query with the table.
inline constexpr KeyColumns kDatabaseColumn{.database = true};
inline constexpr KeyColumns kTableColumn{.table = true};

// Turns query rows into statistics rows. Each row is scanned into one text
// per column: first the key columns of `key_columns` (without a database
// column every row describes `database`), then one cell per entry of
// `fields`, which names the cells by position. A scan failure (a NULL cell,
// another number of columns) gives no rows at all and the scan error.
Result<std::vector<MetricStat>> MetricStatsFromRows(const sql::Rows& rows,
                                                    std::string_view database,
                                                    KeyColumns key_columns,
                                                    std::span<const std::string_view> fields);

}  // namespace ambrel::postgresqlreceiver

#endif  // AMBREL_RECEIVER_POSTGRESQLRECEIVER_METRICSTAT_H_
