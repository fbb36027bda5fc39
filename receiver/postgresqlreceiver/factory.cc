/*
 * Connects the receiver to the collector's factory and scraper frameworks. NewFactory registers
 * the default configuration and the metrics creator; on a request, the creator casts the
 * configuration, builds the scraper with a client factory, wraps it in a callback and gives that
 * to a scrape controller.
 */
#include "receiver/postgresqlreceiver/factory.h"

#include <utility>

#include "receiver/postgresqlreceiver/config.h"
#include "receiver/postgresqlreceiver/scraper.h"
#include "receiver/receiverhelper/factory.h"
#include "receiver/scraperhelper/controller.h"
#include "receiver/scraperhelper/scraper.h"

namespace ambrel::postgresqlreceiver {

std::shared_ptr<component::ReceiverFactory> NewFactory() {
  return receiverhelper::NewFactory(std::string(kTypeStr), createDefaultConfig,
                                    {receiverhelper::WithMetrics(createMetricsReceiver)});
}

Result<std::shared_ptr<component::MetricsReceiver>> createMetricsReceiver(
    const Context& /*ctx*/, component::ReceiverCreateSettings set,
    std::shared_ptr<config::Receiver> cfg, std::shared_ptr<consumer::Metrics> next_consumer) {
  // The cast gives null for another configuration type and for a null pointer alike, so both end
  // in the error below.
  std::shared_ptr<Config> pg_cfg = std::dynamic_pointer_cast<Config>(std::move(cfg));
  if (pg_cfg == nullptr) {
    return errors::New("postgresql receiver: the configuration is not a postgresql Config");
  }

  // The scrape function owns the scraper, so the scraper lives as long as the
  // controller that calls it.
  std::shared_ptr<postgreSQLScraper> scraper = newPostgreSQLScraper(
      set.TelemetrySettings.Logger, pg_cfg, std::make_shared<defaultClientFactory>());
  auto [framework_scraper, err] = scraperhelper::NewScraper(
      std::string(kTypeStr),
      [scraper = std::move(scraper)](const Context& ctx) { return scraper->scrape(ctx); });
  if (err) return err;

  // The controller's settings come from the Config itself. `set` is moved only here, after its
  // logger has been read above.
  return scraperhelper::NewScraperControllerReceiver(
      *pg_cfg, std::move(set), std::move(next_consumer),
      {scraperhelper::AddScraper(std::move(framework_scraper))});
}

}  // namespace ambrel::postgresqlreceiver
