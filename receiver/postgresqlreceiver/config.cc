/*
 * Makes the default settings record and checks a filled-in one, gathering all findings into a
 * single error so that a user can correct everything in one go.
 */
#include "receiver/postgresqlreceiver/config.h"

#include <chrono>

#include "config/componentid.h"
#include "platform/text/hostport.h"

namespace ambrel::postgresqlreceiver {

namespace {

Error UnsupportedField(std::string_view field) {
  std::string message = "invalid config: field '";
  message += field;
  message += "' not supported";
  return errors::New(std::move(message));
}

}  // namespace

Error Config::Validate() const {
  std::vector<Error> findings;
  if (Username.empty()) findings.push_back(errors::New("invalid config: missing username"));
  if (Password.empty()) findings.push_back(errors::New("invalid config: missing password"));
  if (!ServerName.empty()) findings.push_back(UnsupportedField("ServerName"));
  if (!MaxVersion.empty()) findings.push_back(UnsupportedField("MaxVersion"));
  if (!MinVersion.empty()) findings.push_back(UnsupportedField("MinVersion"));
  // The endpoint is split only for a known transport: "udp" with "localhost" gives the transport
  // finding alone.
  if (Transport != "tcp" && Transport != "unix") {
    findings.push_back(errors::New("invalid config: 'transport' must be 'tcp' or 'unix'"));
  } else if (text::SplitHostPort(Endpoint).err) {
    findings.push_back(
        errors::New("invalid config: 'endpoint' must be in the form <host>:<port> no matter what "
                    "'transport' is configured"));
  }
  return errors::Combine(findings);
}

std::shared_ptr<Config> createDefaultConfig() {
  auto cfg = std::make_shared<Config>();
  // Replaces the whole scraper base, so it must come before the collection interval is set, which
  // lies in that base. The TLS base keeps its initial values.
  static_cast<scraperhelper::ScraperControllerSettings&>(*cfg) =
      scraperhelper::ScraperControllerSettings(config::NewComponentID(std::string(kTypeStr)));
  cfg->CollectionInterval = std::chrono::seconds(10);
  cfg->Endpoint = "localhost:5432";
  cfg->Transport = "tcp";
  cfg->Metrics = metadata::DefaultMetricsSettings();
  return cfg;
}

}  // namespace ambrel::postgresqlreceiver
