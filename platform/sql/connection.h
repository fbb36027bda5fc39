// One libpq connection, opened on demand and driven without blocking, so that
// every wait of a query honours the query's context.
#ifndef AMBREL_PLATFORM_SQL_CONNECTION_H_
#define AMBREL_PLATFORM_SQL_CONNECTION_H_

#include <span>
#include <string>

#include "platform/errors/error.h"
#include "platform/sql/rows.h"
#include "platform/sql/wait.h"

struct pg_conn;

namespace ambrel::sql::internal {

class Connection {
 public:
  explicit Connection(std::string conninfo) : conninfo_(std::move(conninfo)) {}
  ~Connection() { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one statement with text parameters and returns its complete result,
  // connecting first when there is no usable connection (none yet, or the
  // last one was lost). When the waiter's context ends first, the context's
  // error is returned at once and the connection closed without waiting for
  // the server; a statement that runs is sent a cancel request, and when
  // none can be sent the error wraps the context's and says why (cancel.h).
  // `sql` and `params` are NUL-terminated texts; at most 65535 parameters.
  Result<Rows> Query(Waiter& waiter, const char* sql, std::span<const char* const> params);

  // Closes the connection, if any; the next query connects anew.
  void Close() noexcept;

 private:
  Error Connect(Waiter& waiter);
  Error Flush(Waiter& waiter);
  Error AwaitResult(Waiter& waiter);
  Error Failed(std::string_view what);

  std::string conninfo_;
  pg_conn* conn_ = nullptr;
};

}  // namespace ambrel::sql::internal

#endif  // AMBREL_PLATFORM_SQL_CONNECTION_H_
