// A stand-in for a PostgreSQL server that lets libpq connect and then never
// answers, for tests of what a client does about a server that holds it.
#ifndef AMBREL_PLATFORM_SQL_TESTING_SILENT_SERVER_H_
#define AMBREL_PLATFORM_SQL_TESTING_SILENT_SERVER_H_

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors/error.h"

namespace ambrel::sql::testing {

// Listens on an IPv4 loopback address (127.0.0.1 unless told otherwise; Linux
// routes all of 127.0.0.0/8 to the loopback device) and serves from a thread
// of its own. Every session gets through its start-up: SSL and GSS encryption
// are declined, no password is asked for, and the session is told its backend
// key and that it is ready for queries. Queries are then read and never
// answered. A cancel request is taken and held: its connection is neither
// answered nor closed while the server lives, so a client that waits for the
// request to be taken waits until the server is destroyed.
class SilentServer {
 public:
  // Listens on `address` (dotted IPv4) and `port`; port "0" takes a free one.
  explicit SilentServer(const std::string& address = "127.0.0.1", const std::string& port = "0");
  // Stops serving and closes the listening socket, every session and the
  // connections of the cancel requests it holds, which lets their senders go.
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  // Why the server could not listen; empty when it serves.
  const Error& err() const noexcept { return err_; }
  const std::string& port() const noexcept { return port_; }

  // How many cancel requests have arrived so far.
  int cancel_requests() const noexcept { return cancel_requests_.load(); }

 private:
  struct Peer;
  enum class Next { kKeep, kClose, kHold };

  void Serve();
  Next Take(Peer& peer);

  Error err_;
  std::string port_;
  int listener_ = -1;
  int wake_fd_ = -1;
  std::atomic<int> cancel_requests_{0};
  std::vector<int> held_;  // connections of cancel requests, closed last
  std::thread thread_;
};

}  // namespace ambrel::sql::testing

#endif  // AMBREL_PLATFORM_SQL_TESTING_SILENT_SERVER_H_
