// A bound for the waits of the SQL layer's tests, so that a server or a wait
// that holds a test fails it instead of hanging the suite.
#ifndef AMBREL_PLATFORM_SQL_TESTING_GUARD_H_
#define AMBREL_PLATFORM_SQL_TESTING_GUARD_H_

#include <chrono>

#include "platform/context/context.h"

namespace ambrel::sql::testing {

// Bounds a wait that only a failing test reaches; it is no expected duration.
inline constexpr std::chrono::seconds kGuard{30};

// A context that ends after `kGuard`: statements and waits that a test
// expects to end on their own run under it, so that one that is held fails
// the test (with the deadline's error) instead of hanging it.
inline Context Guarded() { return WithTimeout(Background(), kGuard).first; }

}  // namespace ambrel::sql::testing

#endif  // AMBREL_PLATFORM_SQL_TESTING_GUARD_H_
