// The connection string of a client: the connection settings written in
// libpq's keyword/value format.
#ifndef AMBREL_RECEIVER_POSTGRESQLRECEIVER_CONNSTRING_H_
#define AMBREL_RECEIVER_POSTGRESQLRECEIVER_CONNSTRING_H_

#include <string>

#include "config/confignet/netaddr.h"
#include "config/configtls/configtls.h"
#include "platform/errors/error.h"

namespace ambrel::postgresqlreceiver {

// The settings from which a client is made. Holds the password in the clear:
// never log or print it.
struct postgreSQLConfig {
  std::string username{};
  std::string password{};
  // Empty for the server's default database (the one named like the user).
  std::string database{};
  confignet::NetAddr address{};
  configtls::TLSClientSetting tls{};
};

// The file of the system's trusted certificates: the one that OpenSSL names as
// its default, or the file that the SSL_CERT_FILE environment variable names
// when it is set and not empty.
std::string SystemCertFile();

// The TLS part of a connection string: sslmode 'disable' when `Insecure` is
// set, else 'require' when `InsecureSkipVerify` is set and 'verify-full'
// otherwise, followed by sslrootcert, sslkey and sslcert for the CA, key and
// certificate files that are set. With 'verify-full' and no CA file,
// sslrootcert is `SystemCertFile()` (read at each call), so the server is
// verified against the system's trust store, as an empty CA file means.
// `MinVersion`, `MaxVersion` and `ServerName` are not used.
std::string sslConnectionString(const configtls::TLSClientSetting& tls);

// The whole connection string: port, host, user, password, dbname (only for a
// named database) and the TLS part, each value in single quotes with a
// backslash before each backslash and single quote. The host and port come
// from the endpoint (host:port, an IPv6 host in brackets); for the "unix"
// transport the host is the directory "/" + host. Fails on an endpoint that
// does not split and on a setting that holds a NUL byte. Errors never hold the
// password; the result does, so it must never be logged or shown.
Result<std::string> ConnectionString(const postgreSQLConfig& cfg);

}  // namespace ambrel::postgresqlreceiver

#endif  // AMBREL_RECEIVER_POSTGRESQLRECEIVER_CONNSTRING_H_
