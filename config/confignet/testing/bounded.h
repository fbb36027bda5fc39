// A bound on the blocking socket calls of a test, so that a peer that never
// answers fails the test instead of hanging it.
#ifndef AMBREL_CONFIG_CONFIGNET_TESTING_BOUNDED_H_
#define AMBREL_CONFIG_CONFIGNET_TESTING_BOUNDED_H_

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace ambrel::confignet::testing {

// How long one read, write or accept of a test may block.
inline constexpr time_t kSocketBoundSeconds = 30;

// Makes every read, write and accept on `fd` that blocks longer than the
// bound fail (with EAGAIN), which the socket handles report as an error.
inline void BoundBlockingCalls(int fd) {
  const timeval bound{.tv_sec = kSocketBoundSeconds, .tv_usec = 0};
  EXPECT_EQ(::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound), 0);
  EXPECT_EQ(::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound), 0);
}

}  // namespace ambrel::confignet::testing

#endif  // AMBREL_CONFIG_CONFIGNET_TESTING_BOUNDED_H_
