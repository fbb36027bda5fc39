// Cancel requests that never hold the caller.
#ifndef AMBREL_PLATFORM_SQL_CANCEL_H_
#define AMBREL_PLATFORM_SQL_CANCEL_H_

struct pg_conn;

namespace ambrel::sql::internal {

// Asks the server to cancel the statement that runs on `conn`, without
// waiting for anything: the request is sent from a detached helper thread
// that owns everything it uses, so the connection may be closed, and its
// owner gone, as soon as this returns. libpq's request waits until the
// server's main process has taken it, which a stopped or unreachable server
// never does; such a helper stays blocked until then, or until the process
// ends.
//
// The requests under way are counted per server, as libpq names it for the
// connection: its host (for a Unix socket, the socket's directory) and its
// port. At most `kMaxPendingCancels` are under way to one server at once, so
// a server that holds its requests uses up its own budget and never stops
// requests to another. Beyond the budget, and when no thread can be made, no
// request is sent, and the statement runs on until it ends or the server
// notices that its client has gone.
void SendCancelRequest(pg_conn* conn) noexcept;

inline constexpr int kMaxPendingCancels = 16;

// For tests only: makes `max` the budget of every server from now on (the
// requests already under way stay) and returns the budget it replaces.
int SetMaxPendingCancelsForTesting(int max) noexcept;

}  // namespace ambrel::sql::internal

#endif  // AMBREL_PLATFORM_SQL_CANCEL_H_
