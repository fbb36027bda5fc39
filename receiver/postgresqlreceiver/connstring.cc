#include "receiver/postgresqlreceiver/connstring.h"

#include <openssl/x509.h>

#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/text/hostport.h"

namespace ambrel::postgresqlreceiver {

namespace {

// Appends ` keyword='value'` (no blank before the first pair).
void AppendPair(std::string& out, std::string_view keyword, std::string_view value) {
  if (!out.empty()) out += ' ';
  out += keyword;
  out += "='";
  for (char c : value) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  out += '\'';
}

// libpq reads its settings as NUL-terminated texts: a NUL byte would cut a
// value short without a word. The error names the setting, never its value.
Error CheckNoNul(const postgreSQLConfig& cfg) {
  const std::pair<std::string_view, const std::string*> settings[] = {
      {"username", &cfg.username},      {"password", &cfg.password},
      {"database", &cfg.database},      {"endpoint", &cfg.address.Endpoint},
      {"ca_file", &cfg.tls.CAFile},     {"key_file", &cfg.tls.KeyFile},
      {"cert_file", &cfg.tls.CertFile},
  };
  for (const auto& [key, value] : settings) {
    if (value->find('\0') != std::string::npos) {
      return errors::New("invalid connection settings: '" + std::string(key) +
                         "' holds a NUL byte");
    }
  }
  return Error();
}

}  // namespace

std::string SystemCertFile() {
  const char* overridden = std::getenv(X509_get_default_cert_file_env());
  return overridden != nullptr && *overridden != '\0' ? overridden : X509_get_default_cert_file();
}

std::string sslConnectionString(const configtls::TLSClientSetting& tls) {
  std::string out;
  if (tls.Insecure) {
    AppendPair(out, "sslmode", "disable");
    return out;
  }
  AppendPair(out, "sslmode", tls.InsecureSkipVerify ? "require" : "verify-full");
  if (!tls.CAFile.empty()) {
    AppendPair(out, "sslrootcert", tls.CAFile);
  } else if (!tls.InsecureSkipVerify) {
    // Without it libpq trusts only a per-user root.crt, which a service
    // account does not have.
    AppendPair(out, "sslrootcert", SystemCertFile());
  }
  if (!tls.KeyFile.empty()) AppendPair(out, "sslkey", tls.KeyFile);
  if (!tls.CertFile.empty()) AppendPair(out, "sslcert", tls.CertFile);
  return out;
}

Result<std::string> ConnectionString(const postgreSQLConfig& cfg) {
  if (Error err = CheckNoNul(cfg)) return err;
  auto [host_port, err] = text::SplitHostPort(cfg.address.Endpoint);
  if (err) return err;
  auto& [host, port] = host_port;
  if (cfg.address.Transport == "unix") host.insert(0, "/");

  std::string out;
  AppendPair(out, "port", port);
  AppendPair(out, "host", host);
  AppendPair(out, "user", cfg.username);
  AppendPair(out, "password", cfg.password);
  if (!cfg.database.empty()) AppendPair(out, "dbname", cfg.database);
  out += ' ';
  out += sslConnectionString(cfg.tls);
  return out;
}

}  // namespace ambrel::postgresqlreceiver
