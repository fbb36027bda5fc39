// Cancel requests that never hold the caller.
#ifndef AMBREL_PLATFORM_SQL_CANCEL_H_
#define AMBREL_PLATFORM_SQL_CANCEL_H_

#include "platform/errors/error.h"

struct pg_conn;

namespace ambrel::sql::internal {

// What became of a request to cancel a statement.
struct CancelOutcome {
  enum class Kind {
    kSent,           // under way, from a helper thread
    kServerBudget,   // `pending` requests were already under way to the server
    kProcessBudget,  // `pending` requests were already under way in all
    kNoPeer,         // the server's address is unknown (`errnum` says why)
    kNoDescriptor,   // no descriptor for the request's socket (`errnum`)
    kNoThread,       // no helper thread could be made (`errnum`, 0 if unknown)
    kNoMemory,       // no memory for the request
  };
  Kind kind = Kind::kSent;
  int pending = 0;
  int errnum = 0;
};

// Asks the server to cancel the statement that runs on `conn`, without
// waiting for anything: the request is sent from a detached helper thread
// that owns everything it uses, so the connection may be closed, and its
// owner gone, as soon as this returns. libpq's request waits until the
// server's main process has taken it, which a stopped or unreachable server
// never does; such a helper stays blocked until then, or until the process
// ends, and holds a thread and a descriptor all that time.
//
// So the requests under way are bounded twice:
// - per server: at most `kMaxPendingCancels` (16) at once. The server is the
//   peer that the connection reached (getpeername on its socket), which is
//   where libpq sends the request: a TCP address and port (an IPv4-mapped
//   IPv6 address counts as the IPv4 one), or the path of the server's Unix
//   socket. Names do not matter: two servers reached under one host name
//   have a budget each, and one socket however its directory is spelled has
//   one. A server that holds its requests uses up its own budget and never
//   stops requests to another. When the peer is unknown (the connection has
//   gone), nothing is sent: there is no server to ask.
// - in all: at most `kMaxPendingCancelsInAll` (256) in the process at once,
//   far below a common descriptor limit of 1,024, so that servers that hold
//   their requests never take the descriptors or threads that the rest of
//   the process needs.
// Past either budget, and when there is no descriptor, thread or memory for
// the request, no request is sent, and the statement runs on in the server
// until it ends or the server notices that its client has gone. The outcome
// says which; `WithCancelOutcome` makes it part of the statement's error.
//
// A descriptor is set aside for the request's socket before the helper is
// made and given up just before the helper opens that socket, so that a
// process out of descriptors is told so here; another thread can still take
// that descriptor in the instant between, and the request then fails unseen.
CancelOutcome SendCancelRequest(pg_conn* conn) noexcept;

// The error of a statement given up with `cause` (its context's error):
// `cause` itself when its cancel request was sent; otherwise an error that
// wraps `cause` (so `errors::Is(err, cause)` holds) and says why none was:
// "context deadline exceeded (no cancel request sent: 16 already pending to
// this server)".
Error WithCancelOutcome(const Error& cause, const CancelOutcome& outcome);

inline constexpr int kMaxPendingCancels = 16;
inline constexpr int kMaxPendingCancelsInAll = 256;

// For tests only: make `max` the budget of every server, or of the whole
// process, from now on (the requests already under way stay) and return the
// budget they replace.
int SetMaxPendingCancelsForTesting(int max) noexcept;
int SetMaxPendingCancelsInAllForTesting(int max) noexcept;

// For tests only: the requests under way in the process.
int PendingCancelsForTesting() noexcept;

}  // namespace ambrel::sql::internal

#endif  // AMBREL_PLATFORM_SQL_CANCEL_H_
