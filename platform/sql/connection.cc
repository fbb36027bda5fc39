#include "platform/sql/connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <memory>
#include <string_view>

#include "platform/sql/cancel.h"
#include "platform/text/trim.h"

namespace ambrel::sql::internal {

namespace {

// Notices (warnings, RAISE NOTICE, ...) are not the caller's business and
// must never reach the process's standard error.
void DiscardNotice(void*, const char*) {}

// What libpq ends its messages with: a line feed, and at times blanks or tabs
// before it. Only these go; every other byte is the message's own.
constexpr std::string_view kMessageEnd = "\n \t";

Error ResultError(const PGresult* result) {
  std::unique_ptr<char, decltype(&PQfreemem)> verbose(
      PQresultVerboseErrorMessage(result, PQERRORS_TERSE, PQSHOW_CONTEXT_NEVER), &PQfreemem);
  std::string message = "query failed: ";
  message += verbose ? text::TrimRight(verbose.get(), kMessageEnd)
                     : std::string_view(PQresStatus(PQresultStatus(result)));
  return errors::New(std::move(message));
}

}  // namespace

void Connection::Close() noexcept {
  if (conn_ != nullptr) {
    PQfinish(conn_);
    conn_ = nullptr;
  }
}

// libpq's message about the connection, which is closed: after a failure
// its state is not worth trusting, and the next query connects anew.
Error Connection::Failed(std::string_view what) {
  std::string message(what);
  message += text::TrimRight(PQerrorMessage(conn_), kMessageEnd);
  Close();
  return errors::New(std::move(message));
}

Error Connection::Connect(Waiter& waiter) {
  conn_ = PQconnectStart(conninfo_.c_str());
  if (conn_ == nullptr) return errors::New("sql: out of memory");
  PQsetNoticeProcessor(conn_, DiscardNotice, nullptr);
  PostgresPollingStatusType status =
      PQstatus(conn_) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
  while (status != PGRES_POLLING_OK) {
    if (status == PGRES_POLLING_FAILED) return Failed("");
    const short events = status == PGRES_POLLING_READING ? POLLIN : POLLOUT;
    if (Error err = waiter.Wait(PQsocket(conn_), events)) {
      Close();
      return err;
    }
    status = PQconnectPoll(conn_);
  }
  if (PQsetnonblocking(conn_, 1) != 0) return Failed("");
  return Error();
}

Result<Rows> Connection::Query(Waiter& waiter, const char* sql,
                               std::span<const char* const> params) {
  if (conn_ != nullptr && PQstatus(conn_) != CONNECTION_OK) Close();
  if (conn_ == nullptr) {
    if (Error err = Connect(waiter)) return err;
  }
  if (!PQsendQueryParams(conn_, sql, static_cast<int>(params.size()), nullptr, params.data(),
                         nullptr, nullptr, 0)) {
    return Failed("query failed: ");
  }
  if (Error err = Flush(waiter)) return err;

  // Collect every result up to the end of the statement, so that the
  // connection is idle again; the first error wins over any rows.
  Rows rows;
  Error first;
  for (;;) {
    if (Error err = AwaitResult(waiter)) return err;
    PGresult* result = PQgetResult(conn_);
    if (result == nullptr) break;
    Rows next(result);
    switch (PQresultStatus(result)) {
      case PGRES_TUPLES_OK:
      case PGRES_COMMAND_OK:
      case PGRES_EMPTY_QUERY:
        rows = std::move(next);
        break;
      case PGRES_COPY_IN:
      case PGRES_COPY_OUT:
      case PGRES_COPY_BOTH:
        // The connection stays in the copy state; only dropping it ends that.
        Close();
        return errors::New("sql: COPY statements are not supported");
      default:
        if (!first) first = ResultError(result);
        break;
    }
  }
  if (PQstatus(conn_) != CONNECTION_OK) Close();
  if (first) return first;
  return rows;
}

Error Connection::Flush(Waiter& waiter) {
  for (;;) {
    const int pending = PQflush(conn_);
    if (pending == 0) return Error();
    if (pending < 0) return Failed("query failed: ");
    if (Error err = waiter.Wait(PQsocket(conn_), POLLIN | POLLOUT)) {
      // The statement is only partly sent: the connection is of no further use.
      Close();
      return err;
    }
    if (!PQconsumeInput(conn_)) return Failed("query failed: ");
  }
}

Error Connection::AwaitResult(Waiter& waiter) {
  while (PQisBusy(conn_)) {
    if (Error err = waiter.Wait(PQsocket(conn_), POLLIN)) {
      if (!waiter.context().Err()) {
        Close();
        return err;
      }
      // The statement runs on in the server: ask it to stop, and give the
      // connection up without waiting for the answer. Should no request go
      // out, the error says so.
      const CancelOutcome outcome = SendCancelRequest(conn_);
      Close();
      return WithCancelOutcome(err, outcome);
    }
    if (!PQconsumeInput(conn_)) return Failed("query failed: ");
  }
  return Error();
}

}  // namespace ambrel::sql::internal
