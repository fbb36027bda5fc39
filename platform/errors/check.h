// Always-on precondition checks.
//
// A violated precondition (an index outside a list, a handle without a record,
// the wrong data-kind accessor) is a programming error, not an expected failure:
// it aborts the process with a message instead of running into undefined
// behaviour. The check stays on in release builds.
//
//   AMBREL_CHECK(i >= 0 && i < Len(), "index out of range");
#ifndef AMBREL_PLATFORM_ERRORS_CHECK_H_
#define AMBREL_PLATFORM_ERRORS_CHECK_H_

namespace ambrel::internal {
[[noreturn]] void CheckFailed(const char* file, int line, const char* condition,
                              const char* message) noexcept;
}  // namespace ambrel::internal

#define AMBREL_CHECK(condition, message)                                          \
  do {                                                                            \
    if (!(condition)) [[unlikely]] {                                              \
      ::ambrel::internal::CheckFailed(__FILE__, __LINE__, #condition, (message)); \
    }                                                                             \
  } while (false)

#endif  // AMBREL_PLATFORM_ERRORS_CHECK_H_
