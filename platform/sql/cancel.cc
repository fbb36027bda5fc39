#include "platform/sql/cancel.h"

#include <libpq-fe.h>

#include <atomic>
#include <memory>
#include <thread>

namespace ambrel::sql::internal {

namespace {

std::atomic<int> pending{0};

struct FreeCancel {
  void operator()(PGcancel* cancel) const noexcept { PQfreeCancel(cancel); }
};
using CancelPtr = std::unique_ptr<PGcancel, FreeCancel>;

// Sends the request held by `cancel` and waits for the server to take it.
void Send(CancelPtr cancel) noexcept {
  char reason[256];
  // A request that fails changes nothing for anyone: the connection it was
  // for has been given up already.
  static_cast<void>(PQcancel(cancel.get(), reason, sizeof reason));
  cancel.reset();
  pending.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace

void SendCancelRequest(pg_conn* conn) noexcept {
  if (pending.fetch_add(1, std::memory_order_acq_rel) >= kMaxPendingCancels) {
    pending.fetch_sub(1, std::memory_order_acq_rel);
    return;
  }
  // PQgetCancel copies what the request needs (the server's address, the
  // backend's id and key) out of the connection.
  CancelPtr cancel(PQgetCancel(conn));
  if (cancel == nullptr) {
    pending.fetch_sub(1, std::memory_order_acq_rel);
    return;
  }
  try {
    std::thread(Send, std::move(cancel)).detach();
  } catch (...) {
    // No thread: no request. The argument copy, if made, frees the request.
    pending.fetch_sub(1, std::memory_order_acq_rel);
  }
}

}  // namespace ambrel::sql::internal
