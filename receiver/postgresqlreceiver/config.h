// The PostgreSQL receiver's configuration record, its defaults and its
// validation.
#ifndef AMBREL_RECEIVER_POSTGRESQLRECEIVER_CONFIG_H_
#define AMBREL_RECEIVER_POSTGRESQLRECEIVER_CONFIG_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/confignet/netaddr.h"
#include "config/configtls/configtls.h"
#include "platform/errors/error.h"
#include "receiver/postgresqlreceiver/internal/metadata/settings.h"
#include "receiver/scraperhelper/settings.h"

namespace ambrel::postgresqlreceiver {

// The receiver's component type.
inline constexpr std::string_view kTypeStr = "postgresql";

// The receiver's configuration. The record holds the password in the clear;
// it has no printing of its own, and nothing may log or print the password.
//
// Its configuration keys: "username", "password", "databases", "tls" (the TLS
// settings) and "metrics"; the keys of the other embedded records sit at the
// top level ("collection_interval", "endpoint", "transport").
struct Config : scraperhelper::ScraperControllerSettings,
                confignet::NetAddr,
                configtls::TLSClientSetting {
  std::string Username{};
  std::string Password{};
  // The databases to scrape; empty means every database that is not a
  // template, listed anew at each scrape.
  std::vector<std::string> Databases{};
  metadata::MetricsSettings Metrics{};

  // Every finding, in this order, combined into one error: a missing user
  // name, a missing password, a set `ServerName`, `MaxVersion` or
  // `MinVersion` (none is supported), and then either a transport other than
  // "tcp" or "unix" or, for those two, an endpoint that is not host:port.
  Error Validate() const override;
};

// A new record with the defaults: identity "postgresql", a 10 s collection
// interval, endpoint "localhost:5432" over "tcp", TLS with full verification
// of the server, no databases (all of them) and every metric enabled.
std::shared_ptr<Config> createDefaultConfig();

}  // namespace ambrel::postgresqlreceiver

#endif  // AMBREL_RECEIVER_POSTGRESQLRECEIVER_CONFIG_H_
