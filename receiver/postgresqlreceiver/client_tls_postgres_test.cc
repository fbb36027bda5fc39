// The SQL client's TLS against the real server of `scripts/with-postgres.sh
// --tls`, whose certificate a throw-away certificate authority signed. The
// system's trust store is played by a bundle that SSL_CERT_FILE names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/configtls/testcerts.h"
#include "platform/fs/file.h"
#include "platform/sql/testing/server.h"
#include "receiver/postgresqlreceiver/client.h"

namespace ambrel::postgresqlreceiver {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kCertFileVariable = "SSL_CERT_FILE";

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

  // The default TLS settings (full verification) over TCP, with `ca_file`.
  postgreSQLConfig Settings(const std::string& ca_file) const {
    postgreSQLConfig cfg;
    cfg.username = server_.user;
    cfg.password = server_.password;
    cfg.address = {.Endpoint = server_.host + ":" + server_.port, .Transport = "tcp"};
    cfg.tls.CAFile = ca_file;
    return cfg;
  }

  sql::testing::TestServer server_;
  std::optional<std::string> saved_;
  configtls::testcerts::TempDir dir_;
};

TEST_F(TLSClientTest, VerifiesAgainstTheSystemTrustStoreUnlessACAFileIsGiven) {
  const std::string unrelated = configtls::testcerts::Get().other_ca_cert;
  auto [server_ca, read_err] = fs::ReadFile(server_.ca_file);
  ASSERT_EQ(read_err, Error());
  const std::string with_ca = dir_.Write("with-ca.pem", unrelated + server_ca);
  const std::string without_ca = dir_.Write("without-ca.pem", unrelated);
  const std::string other_ca = dir_.Write("other-ca.pem", unrelated);
  struct Case {
    const char* name;
    std::string system_bundle;  // what SSL_CERT_FILE names
    std::string ca_file;        // the configured CA file
    const char* error;          // a part of the expected error; empty for success
  };
  const Case cases[] = {
      {"no CA file, the system's bundle holds the CA", with_ca, "", ""},
      {"no CA file, the system's bundle lacks the CA", without_ca, "", "certificate verify failed"},
      {"a CA file wins over a bundle that lacks the CA", without_ca, server_.ca_file, ""},
      {"a CA file wins over a bundle that holds the CA", with_ca, other_ca,
       "certificate verify failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::setenv(kCertFileVariable, c.system_bundle.c_str(), 1), 0);
    auto [client, err] = newPostgreSQLClient(Settings(c.ca_file));
    ASSERT_FALSE(err) << err.message();
    // A guard against hanging: an error that is the deadline's fails the case.
    auto [ctx, cancel] = WithTimeout(Background(), 60s);
    constexpr std::string_view kField[] = {"ssl"};
    auto [sessions, query_err] = client->collectStatsFromQuery(
        ctx, "SELECT current_database(), ssl::text FROM pg_stat_ssl WHERE pid = pg_backend_pid()",
        {}, kDatabaseColumn, kField);
    cancel();
    if (*c.error != '\0') {
      ASSERT_TRUE(query_err);
      EXPECT_THAT(query_err.message(), HasSubstr(c.error));
      EXPECT_THAT(sessions, IsEmpty());
    } else {
      ASSERT_FALSE(query_err) << query_err.message();
      EXPECT_THAT(sessions, ElementsAre(MetricStat{server_.user, "", {{"ssl", "true"}}}));
    }
    EXPECT_FALSE(client->Close());
  }
}

}  // namespace
}  // namespace ambrel::postgresqlreceiver
