// A server process held with SIGSTOP for the length of a scope, to play a
// server that accepts connections (the kernel still does) and never answers.
#ifndef AMBREL_PLATFORM_SQL_TESTING_STOPPED_H_
#define AMBREL_PLATFORM_SQL_TESTING_STOPPED_H_

#include <sys/types.h>

#include "platform/errors/error.h"

namespace ambrel::sql::testing {

// Stops the process on construction and resumes it (SIGCONT) on destruction
// or `Resume`, whichever comes first, so that a failing assertion never leaves
// the server stopped. Declare it after anything whose destructor waits for
// the server: locals are destroyed in reverse order, so it resumes the server
// first.
class StoppedProcess {
 public:
  explicit StoppedProcess(pid_t pid);
  ~StoppedProcess() { Resume(); }
  StoppedProcess(const StoppedProcess&) = delete;
  StoppedProcess& operator=(const StoppedProcess&) = delete;

  // Empty when the process was stopped: it no longer runs once this returns.
  const Error& err() const noexcept { return err_; }

  void Resume() noexcept;

 private:
  pid_t pid_;
  bool stopped_ = false;
  Error err_;
};

}  // namespace ambrel::sql::testing

#endif  // AMBREL_PLATFORM_SQL_TESTING_STOPPED_H_
