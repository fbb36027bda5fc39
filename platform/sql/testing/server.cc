#include "platform/sql/testing/server.h"

#include <cstdlib>
#include <string_view>

namespace ambrel::sql::testing {

Result<TestServer> TestServerFromEnvironment() {
  TestServer server;
  std::string databases;
  const struct {
    const char* name;
    std::string* value;
  } variables[] = {
      {"AMBREL_PG_HOST", &server.host},         {"AMBREL_PG_PORT", &server.port},
      {"AMBREL_PG_SOCKET_DIR", &server.socket_dir}, {"AMBREL_PG_USER", &server.user},
      {"AMBREL_PG_PASSWORD", &server.password}, {"AMBREL_PG_DATABASES", &databases},
  };
  for (const auto& v : variables) {
    const char* value = std::getenv(v.name);
    if (value == nullptr) {
      return errors::New(std::string(v.name) +
                         " is not set: run this test through scripts/with-postgres.sh (ctest does)");
    }
    *v.value = value;
  }
  for (std::string_view rest = databases; !rest.empty();) {
    const size_t comma = rest.find(',');
    server.databases.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return server;
}

}  // namespace ambrel::sql::testing
