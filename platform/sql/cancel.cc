#include "platform/sql/cancel.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace ambrel::sql::internal {

namespace {

// The server that a connection reached, as its socket's peer.
struct Peer {
  std::string key;  // the budget's key: a tag of the kind, then the address
  int family = AF_UNSPEC;
};

void AppendBytes(std::string& out, const void* bytes, std::size_t size) {
  out.append(static_cast<const char*>(bytes), size);
}

// The peer of `fd`; false with `errnum` set when it is unknown.
bool PeerOf(int fd, Peer& peer, int& errnum) {
  if (fd < 0) {
    errnum = EBADF;
    return false;
  }
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    errnum = errno;
    return false;
  }
  size = std::min<socklen_t>(size, sizeof address);
  peer.family = address.ss_family;
  switch (address.ss_family) {
    case AF_INET: {
      sockaddr_in in;
      std::memcpy(&in, &address, sizeof in);
      peer.key = "4";
      AppendBytes(peer.key, &in.sin_addr, sizeof in.sin_addr);
      AppendBytes(peer.key, &in.sin_port, sizeof in.sin_port);
      break;
    }
    case AF_INET6: {
      sockaddr_in6 in6;
      std::memcpy(&in6, &address, sizeof in6);
      if (IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr)) {
        // The same server as its IPv4 address: the key of that address.
        peer.key = "4";
        AppendBytes(peer.key, in6.sin6_addr.s6_addr + 12, 4);
      } else {
        peer.key = "6";
        AppendBytes(peer.key, &in6.sin6_addr, sizeof in6.sin6_addr);
        AppendBytes(peer.key, &in6.sin6_scope_id, sizeof in6.sin6_scope_id);
      }
      AppendBytes(peer.key, &in6.sin6_port, sizeof in6.sin6_port);
      break;
    }
    case AF_UNIX: {
      sockaddr_un un{};
      std::memcpy(&un, &address, std::min<std::size_t>(size, sizeof un));
      constexpr std::size_t kPathAt = offsetof(sockaddr_un, sun_path);
      std::string_view path(un.sun_path, size > kPathAt ? size - kPathAt : 0);
      // A path name ends at its NUL; an abstract name (a NUL first) is all
      // of its bytes.
      if (!path.empty() && path[0] != '\0') path = path.substr(0, path.find('\0'));
      peer.key = "u";
      peer.key += path;
      break;
    }
    default:
      peer.key = "f" + std::to_string(address.ss_family) + ":";
      AppendBytes(peer.key, &address, size);
      break;
  }
  return true;
}

// The requests under way, per server and in all; a server has an entry only
// while it has some. Made once and never destroyed: helpers that are still
// blocked when the process exits must find it whole.
struct Budget {
  std::mutex mutex;
  int max_per_server = kMaxPendingCancels;
  int max_in_all = kMaxPendingCancelsInAll;
  int in_all = 0;
  std::map<std::string, int> pending;
};

Budget& TheBudget() {
  static Budget* const budget = new Budget;
  return *budget;
}

// One request's place in both budgets: its server's entry. Entries of a map
// stay where they are while others come and go, and this one stays while
// the claim holds it.
using Claim = std::map<std::string, int>::iterator;

// Takes a place for a request to `server` into `claim`, or says which budget
// is used up. Throws only std::bad_alloc, for the server's entry.
CancelOutcome ClaimFor(std::string server, Claim& claim) {
  Budget& budget = TheBudget();
  const std::lock_guard lock(budget.mutex);
  const Claim entry = budget.pending.try_emplace(std::move(server), 0).first;
  CancelOutcome outcome;
  if (entry->second >= budget.max_per_server) {
    outcome = {CancelOutcome::Kind::kServerBudget, entry->second, 0};
  } else if (budget.in_all >= budget.max_in_all) {
    outcome = {CancelOutcome::Kind::kProcessBudget, budget.in_all, 0};
  } else {
    ++entry->second;
    ++budget.in_all;
    claim = entry;
    return outcome;
  }
  if (entry->second == 0) budget.pending.erase(entry);
  return outcome;
}

void Release(Claim claim) noexcept {
  Budget& budget = TheBudget();
  const std::lock_guard lock(budget.mutex);
  --budget.in_all;
  if (--claim->second == 0) budget.pending.erase(claim);
}

struct FreeCancel {
  void operator()(PGcancel* cancel) const noexcept { PQfreeCancel(cancel); }
};
using CancelPtr = std::unique_ptr<PGcancel, FreeCancel>;

// Sends the request held by `cancel` and waits for the server to take it.
// `reserved` is the descriptor set aside for the request's socket.
void Send(CancelPtr cancel, Claim claim, int reserved) noexcept {
  ::close(reserved);
  char reason[256];
  // A request that fails changes nothing for anyone: the connection it was
  // for has been given up already.
  static_cast<void>(PQcancel(cancel.get(), reason, sizeof reason));
  cancel.reset();
  Release(claim);
}

CancelOutcome NotSent(CancelOutcome::Kind kind, int errnum = 0) { return {kind, 0, errnum}; }

// ": <text of errnum>", or nothing without one.
std::string Reason(int errnum) {
  return errnum != 0 ? std::string(": ") + std::strerror(errnum) : std::string();
}

}  // namespace

CancelOutcome SendCancelRequest(pg_conn* conn) noexcept {
  using Kind = CancelOutcome::Kind;
  Claim claim;
  Peer peer;
  try {
    int errnum = 0;
    if (!PeerOf(PQsocket(conn), peer, errnum)) return NotSent(Kind::kNoPeer, errnum);
    const CancelOutcome claimed = ClaimFor(std::move(peer.key), claim);
    if (claimed.kind != Kind::kSent) return claimed;
  } catch (...) {
    // No memory for the peer's key or the server's entry.
    return NotSent(Kind::kNoMemory);
  }
  // PQgetCancel copies what the request needs (the server's address, the
  // backend's id and key) out of the connection; with a socket, it fails
  // only for want of memory.
  CancelPtr cancel(PQgetCancel(conn));
  if (cancel == nullptr) {
    Release(claim);
    return NotSent(Kind::kNoMemory);
  }
  const int reserved = ::socket(peer.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (reserved < 0) {
    const int errnum = errno;
    Release(claim);
    return NotSent(Kind::kNoDescriptor, errnum);
  }
  CancelOutcome outcome;
  try {
    std::thread(Send, std::move(cancel), claim, reserved).detach();
    return outcome;
  } catch (const std::system_error& e) {
    const std::error_category& category = e.code().category();
    const bool is_errno = category == std::generic_category() || category == std::system_category();
    outcome = NotSent(Kind::kNoThread, is_errno ? e.code().value() : 0);
  } catch (const std::bad_alloc&) {
    outcome = NotSent(Kind::kNoMemory);
  } catch (...) {
    outcome = NotSent(Kind::kNoThread);
  }
  // No helper: the request, if already handed to the thread's arguments, was
  // freed with them.
  ::close(reserved);
  Release(claim);
  return outcome;
}

Error WithCancelOutcome(const Error& cause, const CancelOutcome& outcome) {
  using Kind = CancelOutcome::Kind;
  std::string why;
  switch (outcome.kind) {
    case Kind::kSent:
      return cause;
    case Kind::kServerBudget:
      why = std::to_string(outcome.pending) + " already pending to this server";
      break;
    case Kind::kProcessBudget:
      why = std::to_string(outcome.pending) + " already pending in this process";
      break;
    case Kind::kNoPeer:
      why = "the server's address is unknown" + Reason(outcome.errnum);
      break;
    case Kind::kNoDescriptor:
      why = "no descriptor for its socket" + Reason(outcome.errnum);
      break;
    case Kind::kNoThread:
      why = "no thread to send it" + Reason(outcome.errnum);
      break;
    case Kind::kNoMemory:
      why = "out of memory";
      break;
  }
  return errors::Wrap(cause.message() + " (no cancel request sent: " + why + ")", cause);
}

int SetMaxPendingCancelsForTesting(int max) noexcept {
  Budget& budget = TheBudget();
  const std::lock_guard lock(budget.mutex);
  return std::exchange(budget.max_per_server, max);
}

int SetMaxPendingCancelsInAllForTesting(int max) noexcept {
  Budget& budget = TheBudget();
  const std::lock_guard lock(budget.mutex);
  return std::exchange(budget.max_in_all, max);
}

int PendingCancelsForTesting() noexcept {
  Budget& budget = TheBudget();
  const std::lock_guard lock(budget.mutex);
  return budget.in_all;
}

}  // namespace ambrel::sql::internal
