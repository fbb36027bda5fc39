#include "receiver/postgresqlreceiver/queries.h"

namespace ambrel::postgresqlreceiver {

std::string filterQueryByDatabases(std::string_view baseQuery, std::size_t databases,
                                   bool groupBy) {
  std::string query(baseQuery);
  if (databases > 0) {
    query += baseQuery.find("WHERE") != std::string_view::npos ? " AND" : " WHERE";
    query += " datname IN (";
    for (std::size_t i = 1; i <= databases; ++i) {
      if (i > 1) query += ',';
      query += '$';
      query += std::to_string(i);
    }
    query += ')';
  }
  if (groupBy) query += " GROUP BY datname";
  query += ';';
  return query;
}

}  // namespace ambrel::postgresqlreceiver
