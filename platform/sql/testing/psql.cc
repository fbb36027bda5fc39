/*
 * Runs one SQL text through a psql child process and turns its printed output into a table of
 * strings. The child's standard output is a pipe that the parent drains under a deadline; the
 * child is then reaped, and its exit status decides whether the text is parsed or an error
 * returned. The parent must close its own write end before reading, or end of file would never
 * arrive.
 */
#include "platform/sql/testing/psql.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <string_view>

extern char** environ;

namespace ambrel::sql::testing {

namespace {

// How long psql may take: far more than any test's statement needs, so only
// a hung server or psql reaches it.
constexpr std::chrono::seconds kPsqlBound{60};

// Text that ends in a separator yields no empty last part, so "1,2\n3,4\n" split at newlines gives
// two lines, and empty text gives no parts.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    parts.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return parts;
}

}  // namespace

Result<Table> Psql(const TestServer& server, const std::string& database, const std::string& sql) {
  const std::string bindir_psql = "/usr/lib/postgresql/15/bin/psql";
  const std::string program = ::access(bindir_psql.c_str(), X_OK) == 0 ? bindir_psql : "psql";
  // Unaligned, tuples-only output leaves one bare line per row. Cells aren't quoted, so a comma or
  // newline inside a value would split it.
  std::vector<std::string> args = {
      program, "-X",        "-q", "-A",        "-t", "-F",     ",",  "-h", server.socket_dir,
      "-p",    server.port, "-U", server.user, "-d", database, "-c", sql};
  // These pointers borrow the strings in `args`, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The password travels in the child's environment only.
  std::string password_var = "PGPASSWORD=" + server.password;
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  envp.push_back(password_var.data());
  envp.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) return errors::New("psql: cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return errors::New("psql: cannot run " + program);
  }
  // Reads psql's output until it closes it, for no longer than the bound;
  // short of that end psql is killed, so that the wait for its exit is short
  // too.
  std::string text;
  bool read_all = false;
  const auto until = std::chrono::steady_clock::now() + kPsqlBound;
  for (;;) {
    // Rounded up, so that a last 0.4 ms polls for 1 ms instead of counting as expired. Recomputing
    // it each pass keeps interrupted polls from extending the bound.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd readable{out[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    // Zero bytes means every write end is closed, not merely that no output is ready.
    if (n == 0) {
      read_all = true;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  if (!read_all) ::kill(pid, SIGKILL);
  int status = -1;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!read_all) {
    return errors::New("psql did not finish within " + std::to_string(kPsqlBound.count()) +
                       " s on database " + database + " for: " + sql);
  }
  // Death by a signal counts as failure too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return errors::New("psql failed on database " + database + " for: " + sql);
  }
  Table rows;
  for (const std::string& line : Split(text, '\n')) rows.push_back(Split(line, ','));
  return rows;
}

}  // namespace ambrel::sql::testing
