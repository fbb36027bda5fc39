/*
 * Copies the required variables as text through a table of pointers, then parses the process id,
 * and last takes the optional CA file and splits the database list. The first failure returns at
 * once.
 */
#include "platform/sql/testing/server.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace ambrel::sql::testing {

Result<TestServer> TestServerFromEnvironment() {
  TestServer server;
  std::string databases, postmaster;
  const struct {
    const char* name;
    std::string* value;
  } variables[] = {
      {"AMBREL_PG_HOST", &server.host},
      {"AMBREL_PG_PORT", &server.port},
      {"AMBREL_PG_SOCKET_DIR", &server.socket_dir},
      {"AMBREL_PG_USER", &server.user},
      {"AMBREL_PG_PASSWORD", &server.password},
      {"AMBREL_PG_DATABASES", &databases},
      {"AMBREL_PG_POSTMASTER_PID", &postmaster},
  };
  for (const auto& v : variables) {
    const char* value = std::getenv(v.name);
    if (value == nullptr) {
      return errors::New(
          std::string(v.name) +
          " is not set: run this test through scripts/with-postgres.sh (ctest does)");
    }
    *v.value = value;
  }
  // Both ends of the check matter: "12x" parses as 12 but stops before the x, while "0" and "-5"
  // parse in full, and kill() takes such numbers for process groups.
  const auto [end, ec] = std::from_chars(postmaster.data(), postmaster.data() + postmaster.size(),
                                         server.postmaster_pid);
  if (ec != std::errc() || end != postmaster.data() + postmaster.size() ||
      server.postmaster_pid <= 0) {
    return errors::New("AMBREL_PG_POSTMASTER_PID is not a process id: " + postmaster);
  }
  if (const char* ca = std::getenv("AMBREL_PG_CA_FILE")) server.ca_file = ca;
  // The last name has no comma after it, so substr(0, npos) takes all that is left. "a,b" gives
  // two names, "a," just one.
  for (std::string_view rest = databases; !rest.empty();) {
    const size_t comma = rest.find(',');
    server.databases.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return server;
}

}  // namespace ambrel::sql::testing
