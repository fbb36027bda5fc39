// psql against the test server, for tests that compare what they read with
// what psql reports.
#ifndef AMBREL_PLATFORM_SQL_TESTING_PSQL_H_
#define AMBREL_PLATFORM_SQL_TESTING_PSQL_H_

#include <string>
#include <vector>

#include "platform/errors/error.h"
#include "platform/sql/testing/server.h"

namespace ambrel::sql::testing {

// The rows of a psql result, each split into its cells.
using Table = std::vector<std::vector<std::string>>;

// What psql prints for `sql` on `database` of `server`, connected over the
// server's Unix socket as its superuser: one entry per row in unaligned
// output, its cells split at commas (so no cell may hold one). Fails when
// psql cannot be run, exits with an error, or has not finished within a
// minute (it is then killed).
Result<Table> Psql(const TestServer& server, const std::string& database, const std::string& sql);

}  // namespace ambrel::sql::testing

#endif  // AMBREL_PLATFORM_SQL_TESTING_PSQL_H_
