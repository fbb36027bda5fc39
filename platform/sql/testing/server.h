// The throw-away PostgreSQL server that scripts/with-postgres.sh starts for a
// test process, as its AMBREL_PG_* environment variables describe it.
#ifndef AMBREL_PLATFORM_SQL_TESTING_SERVER_H_
#define AMBREL_PLATFORM_SQL_TESTING_SERVER_H_

#include <string>
#include <vector>

#include "platform/errors/error.h"

namespace ambrel::sql::testing {

struct TestServer {
  std::string host;  // loopback address
  std::string port;
  std::string socket_dir;  // directory of the server's Unix socket
  std::string user;        // a superuser
  std::string password;
  std::vector<std::string> databases;  // every database that is not a template
  int postmaster_pid = 0;              // the server's main process
  std::string ca_file;  // the CA that signed the server's certificate; empty without TLS
};

// The server of the current process; an error names the first variable that
// is missing and says how to run the test. `ca_file` is set only for a server
// started with TLS (`scripts/with-postgres.sh --tls`).
Result<TestServer> TestServerFromEnvironment();

}  // namespace ambrel::sql::testing

#endif  // AMBREL_PLATFORM_SQL_TESTING_SERVER_H_
