#include "platform/sql/wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace ambrel::sql::internal {

namespace {

Error SystemError(std::string_view what, int errnum) {
  std::string message = "sql: ";
  message += what;
  message += ": ";
  message += std::strerror(errnum);
  return errors::New(std::move(message));
}

// Milliseconds from now until `deadline`, rounded up so that the wait never
// ends before it; -1 (no limit) without a deadline.
int PollTimeout(const std::optional<Context::Clock::time_point>& deadline) {
  if (!deadline) return -1;
  const Context::Clock::time_point now = Context::Clock::now();
  if (*deadline <= now) return 0;  // also keeps the subtraction below from overflowing
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
  if (left.count() > INT_MAX) return INT_MAX;
  return static_cast<int>(left.count());
}

// Resets the wake counter, so that a wake left over from an earlier
// operation's cancellation does not end this operation's waits.
int Drained(int wake_fd) {
  std::uint64_t count;
  while (::read(wake_fd, &count, sizeof count) > 0) {
  }
  return wake_fd;
}

}  // namespace

Result<int> MakeWakeFd() {
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return {-1, SystemError("eventfd", errno)};
  return fd;
}

void Waiter::Wake::operator()() const noexcept {
  const std::uint64_t one = 1;
  // Nothing to do about a failed write here: the waiter still sees the
  // cancellation through the context, at the latest when its wait ends.
  [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

Waiter::Waiter(const Context& ctx, int wake_fd)
    : ctx_(ctx), wake_fd_(Drained(wake_fd)), on_stop_(ctx.StopToken(), Wake{wake_fd}) {}

Error Waiter::Wait(int fd, short events) {
  if (fd < 0) return errors::New("sql: no socket to wait for");
  for (;;) {
    if (Error err = ctx_.Err()) return err;
    pollfd fds[2] = {{fd, events, 0}, {wake_fd_, POLLIN, 0}};
    const int n = ::poll(fds, 2, PollTimeout(ctx_.Deadline()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("poll", errno);
    }
    if (fds[0].revents != 0) return Error();
    // Woken or timed out: the check at the top reports a cancellation or a
    // passed deadline, and otherwise the wait goes on.
  }
}

}  // namespace ambrel::sql::internal
