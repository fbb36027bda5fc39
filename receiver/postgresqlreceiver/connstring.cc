#include "receiver/postgresqlreceiver/connstring.h"

#include <openssl/x509.h>

#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/text/hostport.h"

namespace ambrel::postgresqlreceiver {

namespace {

// Appends ` keyword='value'` (no blank before the first pair).
void appendPair(std::string& out, std::string_view keyword, std::string_view value) {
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
Error checkNoNul(const postgreSQLConfig& cfg) {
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

std::string systemCertFile() {
  const char* overridden = std::getenv(X509_get_default_cert_file_env());
  return overridden != nullptr && *overridden != '\0' ? overridden : X509_get_default_cert_file();
}

std::string sslConnectionString(const configtls::TLSClientSetting& tls) {
  std::string out;
  if (tls.Insecure) {
    appendPair(out, "sslmode", "disable");
    return out;
  }
  appendPair(out, "sslmode", tls.InsecureSkipVerify ? "require" : "verify-full");
  if (!tls.CAFile.empty()) {
    appendPair(out, "sslrootcert", tls.CAFile);
  } else if (!tls.InsecureSkipVerify) {
    // Without it libpq trusts only a per-user root.crt, which a service
    // account does not have.
    appendPair(out, "sslrootcert", systemCertFile());
  }
  if (!tls.KeyFile.empty()) appendPair(out, "sslkey", tls.KeyFile);
  if (!tls.CertFile.empty()) appendPair(out, "sslcert", tls.CertFile);
  return out;
}

Result<std::string> connectionString(const postgreSQLConfig& cfg) {
  if (Error err = checkNoNul(cfg)) return err;
  auto [hostPort, err] = text::SplitHostPort(cfg.address.Endpoint);
  if (err) return err;
  auto& [host, port] = hostPort;
  if (cfg.address.Transport == "unix") host.insert(0, "/");

  std::string out;
  appendPair(out, "port", port);
  appendPair(out, "host", host);
  appendPair(out, "user", cfg.username);
  appendPair(out, "password", cfg.password);
  if (!cfg.database.empty()) appendPair(out, "dbname", cfg.database);
  out += ' ';
  out += sslConnectionString(cfg.tls);
  return out;
}

}  // namespace ambrel::postgresqlreceiver
