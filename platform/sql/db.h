// A database handle over libpq.
//
// `DB::Open` takes a libpq connection string (keyword/value or URI form) and
// checks it without contacting the server; the handle connects on its first
// query and keeps that one connection for the queries that follow. A
// connection that was lost is replaced on the next query; nothing is retried
// within a query.
//
//   auto [db, err] = sql::DB::Open("host='/tmp' port='5432' user='u' password='p'");
//   auto [rows, qerr] = db.Query(ctx, "SELECT datname FROM pg_database WHERE datname = $1",
//                                std::vector<std::string>{"vorn"});
//
// Every query honours its context: connecting, sending and waiting for the
// result end as soon as the context is cancelled or its deadline passes,
// with the context's error, whatever the server does (a server that accepts
// connections and never answers included). The connection is then given up:
// closed at once, without waiting for the server, and a statement that runs
// is sent a cancel request that never holds the caller (see cancel.h), so the
// server ends the session as soon as it can act again; the next query
// connects anew. Requests under way are bounded per server and in all; when
// no request can be sent, the statement runs on in the server and the error
// is one that wraps the context's (`errors::Is` finds it) and says why, as
// in "context deadline exceeded (no cancel request sent: 16 already pending
// to this server)". The context is the only bound: libpq's `connect_timeout`
// does not apply, and resolving a host name is the one step that does not
// wait for the context.
//
// Errors never contain the connection string or the password. Server notices
// are discarded. A DB is used by one thread at a time; destroying it closes it.
#ifndef AMBREL_PLATFORM_SQL_DB_H_
#define AMBREL_PLATFORM_SQL_DB_H_

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/context/context.h"
#include "platform/errors/error.h"
#include "platform/sql/rows.h"

namespace ambrel::sql {

class DB {
 public:
  // A closed handle: every query fails with `ErrDBClosed()`.
  DB() noexcept;
  ~DB();
  DB(DB&&) noexcept;
  DB& operator=(DB&&) noexcept;

  // A handle for `conninfo`. Fails when the string holds a NUL byte or libpq
  // cannot parse it; connects to nothing.
  static Result<DB> Open(std::string_view conninfo);

  // Runs one SQL statement and returns its rows, every cell as text. `$1`,
  // `$2`, ... in `sql` refer to `params`, which travel apart from the
  // statement and so never change what it does. Fails, before anything is
  // sent, when `sql` or a parameter holds a NUL byte or there are more than
  // 65535 parameters; fails with the context's error when the context ends
  // first (wrapped, when a statement that runs could not be sent a cancel
  // request); otherwise fails with libpq's or the server's message.
  Result<Rows> Query(const Context& ctx, std::string_view sql,
                     std::span<const std::string> params = {});

  // Closes the connection. Never fails; closing again is harmless.
  Error Close();

  bool closed() const noexcept { return state_ == nullptr; }

 private:
  struct State;
  explicit DB(std::unique_ptr<State> state) noexcept;

  std::unique_ptr<State> state_;
};

// The error of a query on a closed handle: "sql: database is closed".
const Error& ErrDBClosed();

}  // namespace ambrel::sql

#endif  // AMBREL_PLATFORM_SQL_DB_H_
