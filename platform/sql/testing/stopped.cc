#include "platform/sql/testing/stopped.h"

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace ambrel::sql::testing {

namespace {

// The state letter of /proc/<pid>/stat: 'T' once a stop signal has taken
// effect.
char StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

}  // namespace

StoppedProcess::StoppedProcess(pid_t pid) : pid_(pid) {
  if (::kill(pid_, SIGSTOP) != 0) {
    err_ = errors::New("cannot stop process " + std::to_string(pid_) + ": " + std::strerror(errno));
    return;
  }
  stopped_ = true;
  // The signal is delivered asynchronously: wait until it has taken effect,
  // for a few seconds at most.
  for (int i = 0; i < 5000; ++i) {
    const char state = StateOf(pid_);
    if (state == 'T' || state == 't') return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  err_ = errors::New("process " + std::to_string(pid_) + " did not stop");
}

void StoppedProcess::Resume() noexcept {
  if (stopped_) {
    ::kill(pid_, SIGCONT);
    stopped_ = false;
  }
}

}  // namespace ambrel::sql::testing
