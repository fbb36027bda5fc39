/*
 * Checks the validation and the defaults of the receiver's configuration without any server. The
 * validation test is a table: each case changes a fresh default record, validates it and compares
 * the result with an error built from the expected messages. Since the defaults lack only a user
 * name and a password, whatever else a case reports comes from its own change. The order of the
 * messages is part of what is checked. The second test looks at the default values and at the
 * independence of two records.
 */
#include "receiver/postgresqlreceiver/config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "config/componentid.h"

namespace ambrel::postgresqlreceiver {
namespace {

// The messages are written out in full here, so a change of wording in the validation fails these
// tests.
const std::string kMissingUsername = "invalid config: missing username";
const std::string kMissingPassword = "invalid config: missing password";
const std::string kBadEndpoint =
    "invalid config: 'endpoint' must be in the form <host>:<port> no matter what 'transport' "
    "is configured";
const std::string kBadTransport = "invalid config: 'transport' must be 'tcp' or 'unix'";
std::string Unsupported(const std::string& field) {
  return "invalid config: field '" + field + "' not supported";
}

// The expected error: none, one plain error, or a combination in order.
Error ExpectedError(const std::vector<std::string>& messages) {
  std::vector<Error> errs;
  for (const std::string& m : messages) errs.push_back(errors::New(m));
  return errors::Combine(errs);
}

// Removes the two findings that a default record has, so that a case shows only those of its own
// change. By itself it makes the record valid, which the "no error" case uses.
void WithLogin(Config& cfg) {
  cfg.Username = "vorn";
  cfg.Password = "zolk";
}

TEST(ConfigTest, ValidateReportsEveryFindingInOrder) {
  struct Case {
    std::string desc;
    std::function<void(Config&)> modify;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      {"missing username and password", [](Config&) {}, {kMissingUsername, kMissingPassword}},
      {"missing password", [](Config& c) { c.Username = "vorn"; }, {kMissingPassword}},
      {"missing username", [](Config& c) { c.Password = "zolk"; }, {kMissingUsername}},
      {"bad endpoint",
       [](Config& c) {
         WithLogin(c);
         c.Endpoint = "localhost";
       },
       {kBadEndpoint}},
      {"unix transport, endpoint without port",
       [](Config& c) {
         WithLogin(c);
         c.Transport = "unix";
         // A bare socket directory is refused too: the port is required for both transports.
         c.Endpoint = "/var/run/postgresql";
       },
       {kBadEndpoint}},
      {"bad transport",
       [](Config& c) {
         WithLogin(c);
         c.Transport = "teacup";
       },
       {kBadTransport}},
      {"bad transport leaves the endpoint unexamined",
       [](Config& c) {
         WithLogin(c);
         c.Transport = "udp";
         // This endpoint would be a finding under "tcp"; with an unknown transport only the
         // transport is reported.
         c.Endpoint = "localhost";
       },
       {kBadTransport}},
      {"transports are case-sensitive",
       [](Config& c) {
         WithLogin(c);
         c.Transport = "TCP";
       },
       {kBadTransport}},
      {"empty transport",
       [](Config& c) {
         WithLogin(c);
         c.Transport = "";
       },
       {kBadTransport}},
      {"unsupported SSL params",
       [](Config& c) {
         WithLogin(c);
         // Set in the opposite order to the expected findings, which shows that the validation
         // fixes the order and not the assignments.
         c.MinVersion = "1.0";
         c.MaxVersion = "1.0";
         c.ServerName = "notlocalhost";
       },
       {Unsupported("ServerName"), Unsupported("MaxVersion"), Unsupported("MinVersion")}},
      {"everything at once",
       [](Config& c) {
         c.ServerName = "x";
         c.MinVersion = "1.3";
         // An IPv6 address without brackets has too many colons to be split into host and port.
         // The transport is still "tcp", so the endpoint is examined, and `MaxVersion` stays unset
         // and is not reported.
         c.Endpoint = "::1:5432";
       },
       {kMissingUsername, kMissingPassword, Unsupported("ServerName"), Unsupported("MinVersion"),
        kBadEndpoint}},
      {"unix transport",
       [](Config& c) {
         WithLogin(c);
         c.Transport = "unix";
         c.Endpoint = "tmp:5432";
       },
       {}},
      {"no error", WithLogin, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    std::shared_ptr<Config> cfg = createDefaultConfig();
    c.modify(*cfg);
    const Error err = cfg->Validate();
    EXPECT_TRUE(errors::DeepEqual(err, ExpectedError(c.findings))) << err.message();
  }
}

TEST(ConfigTest, DefaultsAreFreshRecords) {
  std::shared_ptr<Config> first = createDefaultConfig();
  EXPECT_EQ(first->ID(), config::NewComponentID("postgresql"));
  EXPECT_EQ(first->CollectionInterval, std::chrono::seconds(10));
  EXPECT_EQ(first->Endpoint, "localhost:5432");
  EXPECT_EQ(first->Transport, "tcp");
  // With both switches off, TLS is used and the server's certificate is verified.
  EXPECT_FALSE(first->Insecure);
  EXPECT_FALSE(first->InsecureSkipVerify);
  EXPECT_TRUE(first->Username.empty() && first->Password.empty() && first->Databases.empty());
  // Goes through the table of metric settings, so a metric added to that table is checked without
  // a change here.
  for (const metadata::MetricsSettingsField& field : metadata::kMetricsSettingsFields) {
    EXPECT_TRUE((first->Metrics.*field.member).Enabled) << field.name;
  }

  // Made before the first record is changed, so anything the two shared, such as the list or the
  // metric settings, would show up in the checks below.
  std::shared_ptr<Config> second = createDefaultConfig();
  ASSERT_NE(first, second);
  first->Databases.push_back("vorn");
  first->Endpoint = "elsewhere:1";
  first->Metrics.PostgresqlRows.Enabled = false;
  first->SetIDName("other");
  EXPECT_TRUE(second->Databases.empty());
  EXPECT_EQ(second->Endpoint, "localhost:5432");
  EXPECT_TRUE(second->Metrics.PostgresqlRows.Enabled);
  EXPECT_EQ(second->ID().String(), "postgresql");
}

}  // namespace
}  // namespace ambrel::postgresqlreceiver
