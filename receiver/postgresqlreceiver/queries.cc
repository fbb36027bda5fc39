/*
 * Appends the database filter, grouping and closing semicolon to a base query; names stay out of
 * the text as numbered placeholders.
 */
#include "receiver/postgresqlreceiver/queries.h"

namespace ambrel::postgresqlreceiver {

std::string filterQueryByDatabases(std::string_view base_query, std::size_t databases,
                                   GroupBy group_by) {
  std::string query(base_query);
  if (databases > 0) {
    // Two databases without an existing condition give " WHERE datname IN ($1,$2)".
    query += base_query.find("WHERE") != std::string_view::npos ? " AND" : " WHERE";
    query += " datname IN (";
    for (std::size_t i = 1; i <= databases; ++i) {
      if (i > 1) query += ',';
      query += '$';
      query += std::to_string(i);
    }
    query += ')';
  }
  if (group_by == GroupBy::kDatabase) query += " GROUP BY datname";
  query += ';';
  return query;
}

}  // namespace ambrel::postgresqlreceiver
