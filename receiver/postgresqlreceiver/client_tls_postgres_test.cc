// The SQL client's TLS against the real server of `scripts/with-postgres.sh
// --tls`, whose certificate a throw-away certificate authority signed. The
// system's trust store is played by a bundle that SSL_CERT_FILE names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/configtls/testcerts.h"
#include "platform/sql/testing/server.h"
#include "receiver/postgresqlreceiver/client.h"

namespace ambrel::postgresqlreceiver {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kCertFileVariable = "SSL_CERT_FILE";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return text.str();
}

class TLSClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto [server, err] = sql::testing::TestServerFromEnvironment();
    if (err) GTEST_FAIL() << err.message();
    if (server.ca_file.empty()) GTEST_FAIL() << "the server has no TLS: run it with --tls";
    server_ = server;
    if (const char* saved = ::getenv(kCertFileVariable)) saved_ = saved;
  }
  void TearDown() override {
    if (saved_) {
      ::setenv(kCertFileVariable, saved_->c_str(), 1);
    } else {
      ::unsetenv(kCertFileVariable);
    }
  }

  // The default TLS settings (full verification) over TCP, with `caFile`.
  postgreSQLConfig settings(const std::string& caFile) const {
    postgreSQLConfig cfg;
    cfg.username = server_.user;
    cfg.password = server_.password;
    cfg.address = {.Endpoint = server_.host + ":" + server_.port, .Transport = "tcp"};
    cfg.tls.CAFile = caFile;
    return cfg;
  }

  sql::testing::TestServer server_;
  std::optional<std::string> saved_;
  configtls::testcerts::TempDir dir_;
};

TEST_F(TLSClientTest, VerifiesAgainstTheSystemTrustStoreUnlessACAFileIsGiven) {
  const std::string unrelated = configtls::testcerts::Get().other_ca_cert;
  const std::string withCA = dir_.Write("with-ca.pem", unrelated + readFile(server_.ca_file));
  const std::string withoutCA = dir_.Write("without-ca.pem", unrelated);
  const std::string otherCA = dir_.Write("other-ca.pem", unrelated);
  struct Case {
    const char* name;
    std::string systemBundle;  // what SSL_CERT_FILE names
    std::string caFile;        // the configured CA file
    const char* error;         // a part of the expected error; empty for success
  };
  const Case cases[] = {
      {"no CA file, the system's bundle holds the CA", withCA, "", ""},
      {"no CA file, the system's bundle lacks the CA", withoutCA, "", "certificate verify failed"},
      {"a CA file wins over a bundle that lacks the CA", withoutCA, server_.ca_file, ""},
      {"a CA file wins over a bundle that holds the CA", withCA, otherCA,
       "certificate verify failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::setenv(kCertFileVariable, c.systemBundle.c_str(), 1), 0);
    auto [client, err] = newPostgreSQLClient(settings(c.caFile));
    ASSERT_FALSE(err) << err.message();
    // A guard against hanging: an error that is the deadline's fails the case.
    auto [ctx, cancel] = WithTimeout(Background(), 60s);
    constexpr std::string_view kField[] = {"ssl"};
    auto [sessions, queryErr] = client->collectStatsFromQuery(
        ctx, "SELECT current_database(), ssl::text FROM pg_stat_ssl WHERE pid = pg_backend_pid()",
        {}, kDatabaseColumn, kField);
    cancel();
    if (*c.error != '\0') {
      ASSERT_TRUE(queryErr);
      EXPECT_THAT(queryErr.message(), HasSubstr(c.error));
      EXPECT_THAT(sessions, IsEmpty());
    } else {
      ASSERT_FALSE(queryErr) << queryErr.message();
      EXPECT_THAT(sessions, ElementsAre(MetricStat{server_.user, "", {{"ssl", "true"}}}));
    }
    EXPECT_FALSE(client->Close());
  }
}

}  // namespace
}  // namespace ambrel::postgresqlreceiver
