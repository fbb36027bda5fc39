/*
 * Reports a failed check on stderr and aborts, flushing first because abort need not flush open
 * streams.
 */
#include "platform/errors/check.h"

#include <cstdio>
#include <cstdlib>

namespace ambrel::internal {

void CheckFailed(const char* file, int line, const char* condition, const char* message) noexcept {
  std::fprintf(stderr, "%s:%d: check failed: %s: %s\n", file, line, condition, message);
  std::fflush(stderr);
  std::abort();
}

}  // namespace ambrel::internal
