/*
 * Checks the connection string in two ways: against the exact expected text, and by handing it to
 * libpq's own parser and comparing the settings read back. The table tests start each case from
 * the same base configuration, apply the case's change and call `ConnectionString`. Because the
 * trust store path comes from a process-wide environment variable, a scoped guard pins that
 * variable wherever the expected result depends on it. The failure cases also go through
 * `newPostgreSQLClient`, which must report the same error and give no client. No database server
 * is needed.
 */
#include "receiver/postgresqlreceiver/connstring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <openssl/x509.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

#include "receiver/postgresqlreceiver/client.h"

namespace ambrel::postgresqlreceiver {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The settings that libpq reads from `conninfo`, or the parse error.
std::map<std::string, std::string> ParsedByLibpq(const std::string& conninfo) {
  // Stays null when libpq cannot even allocate the message, hence the fallback text below.
  char* reason = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &reason);
  if (options == nullptr) {
    ADD_FAILURE() << "libpq refused the string: " << (reason ? reason : "out of memory");
    // The message is allocated by libpq and must go back through its own free function; a null
    // pointer is accepted.
    PQfreemem(reason);
    // An empty map lets the caller's comparison fail as well, instead of dereferencing the null
    // option array.
    return {};
  }
  std::map<std::string, std::string> settings;
  // The array has no length: an entry with a null keyword ends it.
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    // A keyword without a value has a null `val`, from which no std::string may be built. A value
    // written as '' is not null and is kept as an empty text, which the "empty host" case relies
    // on.
    if (o->val != nullptr) settings[o->keyword] = o->val;
  }
  // Frees the keywords and values too, so the map must hold its own copies by now.
  PQconninfoFree(options);
  return settings;
}

// A plain TCP configuration with no database and untouched TLS settings, so a case states just
// what it changes. The short values hold nothing that needs escaping.
postgreSQLConfig BaseConfig() {
  postgreSQLConfig cfg;
  cfg.username = "vorn";
  cfg.password = "zolk";
  cfg.address.Endpoint = "localhost:5432";
  cfg.address.Transport = "tcp";
  return cfg;
}

// Sets SSL_CERT_FILE (or removes it, for nullopt) while it lives.
class ScopedCertFile {
 public:
  // Copies the old value before `Set` runs, since a pointer from getenv may no longer be valid
  // after setenv.
  explicit ScopedCertFile(std::optional<std::string> value) {
    if (const char* saved = ::getenv(X509_get_default_cert_file_env())) saved_ = saved;
    Set(value);
  }
  // Restores the earlier state, including "not set": `saved_` is then still nullopt and the
  // variable is removed, not set to an empty text.
  ~ScopedCertFile() { Set(saved_); }

 private:
  // Keeps nullopt (no variable) apart from "" (a variable that is set but empty), a difference
  // that the trust store test needs. It changes the environment of the whole process, so nothing
  // else may read or write it at the same time.
  static void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(X509_get_default_cert_file_env(), value->c_str(), 1);
    } else {
      ::unsetenv(X509_get_default_cert_file_env());
    }
  }
  std::optional<std::string> saved_;
};

// The single quote is deliberate: it shows that the path from the environment is escaped like any
// other value, `bundle's.pem` becoming `bundle\'s.pem`.
constexpr const char* kBundle = "/etc/ssl/bundle's.pem";

// Comparing the text fixes the order and the quoting of the pairs; parsing it shows that libpq
// undoes the escaping and gets the original values.
TEST(ConnStringTest, QuotesEveryValueAndParsesBackIntact) {
  // Full verification without a CA file trusts the system's bundle.
  ScopedCertFile bundle(kBundle);
  struct Case {
    std::string desc;
    std::function<void(postgreSQLConfig&)> modify;
    std::string text;
    std::map<std::string, std::string> parsed;
  };
  const Case cases[] = {
      {"defaults verify the server",
       [](postgreSQLConfig&) {},
       "port='5432' host='localhost' user='vorn' password='zolk' sslmode='verify-full' "
       "sslrootcert='/etc/ssl/bundle\\'s.pem'",
       {{"port", "5432"},
        {"host", "localhost"},
        {"user", "vorn"},
        {"password", "zolk"},
        {"sslmode", "verify-full"},
        {"sslrootcert", kBundle}}},
      {"a database, quotes and backslashes",
       [](postgreSQLConfig& c) {
         // One backslash goes before the quote, so `o'neil` is written as `o\'neil`.
         c.username = "o'neil";
         // The value is `p'a\ss '\`. Its blank would end an unquoted value, and its last
         // backslash, if not doubled, would escape the closing quote and swallow the pairs after
         // it.
         c.password = "p'a\\ss '\\";
         c.database = "quote'and\\backslash";
       },
       "port='5432' host='localhost' user='o\\'neil' password='p\\'a\\\\ss \\'\\\\' "
       "dbname='quote\\'and\\\\backslash' sslmode='verify-full' "
       "sslrootcert='/etc/ssl/bundle\\'s.pem'",
       {{"port", "5432"},
        {"host", "localhost"},
        {"user", "o'neil"},
        {"password", "p'a\\ss '\\"},
        {"dbname", "quote'and\\backslash"},
        {"sslmode", "verify-full"},
        {"sslrootcert", kBundle}}},
      {"unix transport",
       [](postgreSQLConfig& c) {
         // The endpoint splits into host `tmp` and port `5432`, and the transport then puts "/" in
         // front of the host. libpq takes a host that begins with a slash as a socket directory,
         // not as a name to look up.
         c.address = {.Endpoint = "tmp:5432", .Transport = "unix"};
         c.tls.Insecure = true;
       },
       "port='5432' host='/tmp' user='vorn' password='zolk' sslmode='disable'",
       {{"port", "5432"},
        {"host", "/tmp"},
        {"user", "vorn"},
        {"password", "zolk"},
        {"sslmode", "disable"}}},
      {"IPv6 host without brackets",
       [](postgreSQLConfig& c) { c.address.Endpoint = "[::1]:15432"; },
       "port='15432' host='::1' user='vorn' password='zolk' sslmode='verify-full' "
       "sslrootcert='/etc/ssl/bundle\\'s.pem'",
       {{"port", "15432"},
        {"host", "::1"},
        {"user", "vorn"},
        {"password", "zolk"},
        {"sslmode", "verify-full"},
        {"sslrootcert", kBundle}}},
      {"empty host",
       [](postgreSQLConfig& c) { c.address.Endpoint = ":5432"; },
       "port='5432' host='' user='vorn' password='zolk' sslmode='verify-full' "
       "sslrootcert='/etc/ssl/bundle\\'s.pem'",
       {{"port", "5432"},
        {"host", ""},
        {"user", "vorn"},
        {"password", "zolk"},
        {"sslmode", "verify-full"},
        {"sslrootcert", kBundle}}},
      {"insecure writes no files",
       [](postgreSQLConfig& c) {
         // `Insecure` is decided first and returns at once, so the three files set below must
         // leave no trace in the string.
         c.tls.Insecure = true;
         c.tls.CAFile = "/ca.pem";
         c.tls.CertFile = "/cert.pem";
         c.tls.KeyFile = "/key.pem";
       },
       "port='5432' host='localhost' user='vorn' password='zolk' sslmode='disable'",
       {{"port", "5432"},
        {"host", "localhost"},
        {"user", "vorn"},
        {"password", "zolk"},
        {"sslmode", "disable"}}},
      {"skip verify with every file",
       [](postgreSQLConfig& c) {
         // Skipping verification drops the fallback to the system's bundle but not a CA file that
         // was named: `sslrootcert` is still written, after `sslmode='require'`.
         c.tls.InsecureSkipVerify = true;
         c.tls.CAFile = "/etc/ca's.pem";
         c.tls.CertFile = "/cert.pem";
         c.tls.KeyFile = "/key.pem";
       },
       "port='5432' host='localhost' user='vorn' password='zolk' sslmode='require' "
       "sslrootcert='/etc/ca\\'s.pem' sslkey='/key.pem' sslcert='/cert.pem'",
       {{"port", "5432"},
        {"host", "localhost"},
        {"user", "vorn"},
        {"password", "zolk"},
        {"sslmode", "require"},
        {"sslrootcert", "/etc/ca's.pem"},
        {"sslkey", "/key.pem"},
        {"sslcert", "/cert.pem"}}},
      {"full verification with a CA file",
       [](postgreSQLConfig& c) {
         // A named CA file takes the place of the system's bundle, although the guard has set the
         // variable.
         c.tls.CAFile = "/ca.pem";
         // Neither this nor the server name has a counterpart in the expected text: both are
         // ignored without an error.
         c.tls.MinVersion = "1.3";
         c.tls.ServerName = "ignored";
       },
       "port='5432' host='localhost' user='vorn' password='zolk' sslmode='verify-full' "
       "sslrootcert='/ca.pem'",
       {{"port", "5432"},
        {"host", "localhost"},
        {"user", "vorn"},
        {"password", "zolk"},
        {"sslmode", "verify-full"},
        {"sslrootcert", "/ca.pem"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    postgreSQLConfig cfg = BaseConfig();
    c.modify(cfg);
    auto [text, err] = ConnectionString(cfg);
    // Ends the whole test, not just this case, so the cases after a failing one do not run.
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(text, c.text);
    // Keywords that are not in the string keep libpq's defaults, which may
    // come from the environment; only those written here are compared.
    std::map<std::string, std::string> parsed = ParsedByLibpq(text);
    // Drops the keywords that the case does not list. A surplus pair written by the code would go
    // unnoticed here, but the comparison of the whole text above catches it.
    std::erase_if(parsed, [&](const auto& kv) { return !c.parsed.contains(kv.first); });
    EXPECT_EQ(parsed, c.parsed);
  }
}

// `SystemCertFile` reads the variable at each call, so one process can go through all three
// states.
TEST(ConnStringTest, TheSystemsTrustStoreIsOpenSSLsDefaultFileUnlessTheEnvironmentNamesOne) {
  struct Case {
    const char* desc;
    std::optional<std::string> variable;
    std::string file;
  };
  const Case cases[] = {
      {"not set", std::nullopt, X509_get_default_cert_file()},
      {"empty", "", X509_get_default_cert_file()},
      {"set", "/srv/trust/roots.pem", "/srv/trust/roots.pem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    // Made anew for each case; its destructor restores the variable before the next case sets it.
    ScopedCertFile bundle(c.variable);
    EXPECT_EQ(SystemCertFile(), c.file);
    configtls::TLSClientSetting tls;
    // The TLS part is a valid connection string by itself, so it can be parsed without the host
    // and user pairs.
    EXPECT_EQ(ParsedByLibpq(sslConnectionString(tls))["sslrootcert"], c.file);
    // Only full verification without a CA file uses it.
    tls.InsecureSkipVerify = true;
    // With verification skipped and no CA file, neither branch that writes `sslrootcert` applies,
    // whatever the variable holds.
    EXPECT_EQ(sslConnectionString(tls), "sslmode='require'");
  }
}

// The whole message is compared, so a change of wording in the endpoint splitter or in the NUL
// check shows up here.
TEST(ConnStringTest, RefusesBadEndpointsAndNulBytesWithoutTheSecret) {
  struct Case {
    std::string desc;
    std::function<void(postgreSQLConfig&)> modify;
    std::string message;
  };
  // The texts with a NUL byte are built with an explicit length, since building from a plain
  // literal would stop at the NUL: `sec\0ret` is 3 + 1 + 3 = 7 bytes. The unix case shows that a
  // socket directory needs a port too.
  const Case cases[] = {
      {"host without port", [](postgreSQLConfig& c) { c.address.Endpoint = "localhost"; },
       "address localhost: missing port in address"},
      {"IPv6 without brackets", [](postgreSQLConfig& c) { c.address.Endpoint = "::1:5432"; },
       "address ::1:5432: too many colons in address"},
      {"unix socket directory without port",
       [](postgreSQLConfig& c) { c.address = {.Endpoint = "tmp", .Transport = "unix"}; },
       "address tmp: missing port in address"},
      {"NUL in the password", [](postgreSQLConfig& c) { c.password = std::string("sec\0ret", 7); },
       "invalid connection settings: 'password' holds a NUL byte"},
      {"NUL in the database", [](postgreSQLConfig& c) { c.database = std::string("vo\0rn", 5); },
       "invalid connection settings: 'database' holds a NUL byte"},
      {"NUL in a file name", [](postgreSQLConfig& c) { c.tls.KeyFile = std::string("/k\0", 3); },
       "invalid connection settings: 'key_file' holds a NUL byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    postgreSQLConfig cfg = BaseConfig();
    // Set before `modify`, so the NUL password case can still replace it; in the other cases this
    // is the secret that must not leak.
    cfg.password = "pa'ss\\word";
    c.modify(cfg);
    auto [text, err] = ConnectionString(cfg);
    EXPECT_EQ(err.message(), c.message);
    // A failure gives back no partly built string, which could already hold the password.
    EXPECT_EQ(text, "");
    // The client must refuse the same settings with the same message, without wrapping it.
    auto [client, client_err] = newPostgreSQLClient(cfg);
    EXPECT_EQ(client_err.message(), c.message);
    EXPECT_EQ(client, nullptr);
    // `sec` and `ret` are the two halves around the NUL byte, so a message cut off at the NUL
    // would be caught as well as a complete one.
    for (const char* secret : {"sec", "ret", "pa'ss"}) {
      EXPECT_THAT(client_err.message(), Not(HasSubstr(secret)));
    }
  }
}

}  // namespace
}  // namespace ambrel::postgresqlreceiver
