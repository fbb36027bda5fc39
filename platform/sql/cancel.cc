#include "platform/sql/cancel.h"

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace ambrel::sql::internal {

namespace {

// A server as libpq names it for a connection: host (or socket directory)
// and port.
using Server = std::pair<std::string, std::string>;

// The requests under way, per server; a server has an entry only while it
// has some. Made once and never destroyed: helpers that are still blocked
// when the process exits must find it whole.
struct Budget {
  std::mutex mutex;
  int max = kMaxPendingCancels;
  std::map<Server, int> pending;
};

Budget& TheBudget() {
  static Budget* const budget = new Budget;
  return *budget;
}

using Claim = std::map<Server, int>::iterator;

// One request's place in the budget of `server`; none when its budget is used.
std::optional<Claim> ClaimFor(Server server) {
  Budget& budget = TheBudget();
  const std::lock_guard lock(budget.mutex);
  const Claim claim = budget.pending.try_emplace(std::move(server), 0).first;
  if (claim->second >= budget.max) {
    if (claim->second == 0) budget.pending.erase(claim);
    return std::nullopt;
  }
  ++claim->second;
  return claim;
}

void Release(Claim claim) noexcept {
  Budget& budget = TheBudget();
  const std::lock_guard lock(budget.mutex);
  if (--claim->second == 0) budget.pending.erase(claim);
}

// A text of libpq's for the connection, empty when it has none.
std::string OrEmpty(const char* text) { return text != nullptr ? text : ""; }

struct FreeCancel {
  void operator()(PGcancel* cancel) const noexcept { PQfreeCancel(cancel); }
};
using CancelPtr = std::unique_ptr<PGcancel, FreeCancel>;

// Sends the request held by `cancel` and waits for the server to take it.
void Send(CancelPtr cancel, Claim claim) noexcept {
  char reason[256];
  // A request that fails changes nothing for anyone: the connection it was
  // for has been given up already.
  static_cast<void>(PQcancel(cancel.get(), reason, sizeof reason));
  cancel.reset();
  Release(claim);
}

}  // namespace

void SendCancelRequest(pg_conn* conn) noexcept {
  std::optional<Claim> claim;
  try {
    claim = ClaimFor(Server(OrEmpty(PQhost(conn)), OrEmpty(PQport(conn))));
  } catch (...) {
    // No memory for the server's entry: no request.
  }
  if (!claim) return;
  // PQgetCancel copies what the request needs (the server's address, the
  // backend's id and key) out of the connection.
  CancelPtr cancel(PQgetCancel(conn));
  if (cancel == nullptr) {
    Release(*claim);
    return;
  }
  try {
    std::thread(Send, std::move(cancel), *claim).detach();
  } catch (...) {
    // No thread: no request. The argument copy, if made, frees the request.
    Release(*claim);
  }
}

int SetMaxPendingCancelsForTesting(int max) noexcept {
  Budget& budget = TheBudget();
  const std::lock_guard lock(budget.mutex);
  return std::exchange(budget.max, max);
}

}  // namespace ambrel::sql::internal
