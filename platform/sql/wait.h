// Waiting for a socket on behalf of an operation that honours a context.
#ifndef AMBREL_PLATFORM_SQL_WAIT_H_
#define AMBREL_PLATFORM_SQL_WAIT_H_

#include <stop_token>

#include "platform/context/context.h"
#include "platform/errors/error.h"

namespace ambrel::sql::internal {

// An eventfd for `Waiter`, or -1 with the error.
Result<int> MakeWakeFd();

// Waits for sockets during one operation, ending each wait early once the
// operation's context is cancelled or its deadline passes.
class Waiter {
 public:
  // `wake_fd` (from `MakeWakeFd`) must stay open while the waiter lives; it is
  // reset here and signalled from whatever thread cancels `ctx`.
  Waiter(const Context& ctx, int wake_fd);
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  const Context& context() const noexcept { return ctx_; }

  // Waits until `fd` reports one of `events` (POLLIN, POLLOUT) or an error or
  // hang-up, which the caller then discovers by using the socket. Returns the
  // context's error once the context has ended, or the error of `poll`.
  Error Wait(int fd, short events);

 private:
  struct Wake {
    int fd;
    void operator()() const noexcept;
  };

  Context ctx_;
  int wake_fd_;
  std::stop_callback<Wake> on_stop_;
};

}  // namespace ambrel::sql::internal

#endif  // AMBREL_PLATFORM_SQL_WAIT_H_
