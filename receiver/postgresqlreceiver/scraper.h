// The scraper: one scrape turns the statistics of the server and of each of
// its databases into one batch of the receiver's seven metrics.
#ifndef AMBREL_RECEIVER_POSTGRESQLRECEIVER_SCRAPER_H_
#define AMBREL_RECEIVER_POSTGRESQLRECEIVER_SCRAPER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/pdata/metrics.h"
#include "model/pdata/timestamp.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"
#include "platform/logging/logger.h"
#include "receiver/postgresqlreceiver/client.h"
#include "receiver/postgresqlreceiver/config.h"
#include "receiver/postgresqlreceiver/internal/metadata/metrics_builder.h"
#include "receiver/scrapererror/scrapeerror.h"

namespace ambrel::postgresqlreceiver {

// The production client factory: SQL clients made from the configuration's
// login, endpoint and TLS settings. Making a client does not connect.
class defaultClientFactory final : public postgreSQLClientFactory {
 public:
  Result<std::shared_ptr<client>> getClient(const Config& cfg,
                                            const std::string& database) override;
};

// One per receiver. Scrapes must not overlap: the scraper and its builder are
// not locked.
class postgreSQLScraper {
 public:
  postgreSQLScraper(logging::Logger logger, std::shared_ptr<const Config> config,
                    std::shared_ptr<postgreSQLClientFactory> client_factory);

  // One scrape. Opens a server-wide client, and one client per database (the
  // configured ones, else those that the server lists), runs every statistics
  // query and returns the batch with the scrape's errors combined: partial
  // when a query or a value failed, plain when only per-database clients
  // could not be made. Without the server-wide client or, when no databases
  // are configured, without the listing, returns an empty batch and that
  // error unchanged. A batch without data points is the empty batch (no
  // resource). Every client it opened is closed before it returns, the
  // server-wide one last.
  Result<pdata::Metrics> scrape(const Context& ctx);

  // The start time of every point of every scrape.
  pdata::Timestamp startTime() const { return metrics_builder_.startTime(); }

 private:
  void collectCommitsAndRollbacks(const Context& ctx, pdata::Timestamp now, client& c,
                                  const std::vector<std::string>& databases,
                                  scrapererror::ScrapeErrors& errors);
  void collectDatabaseSize(const Context& ctx, pdata::Timestamp now, client& c,
                           const std::vector<std::string>& databases,
                           scrapererror::ScrapeErrors& errors);
  void collectBackends(const Context& ctx, pdata::Timestamp now, client& c,
                       const std::vector<std::string>& databases,
                       scrapererror::ScrapeErrors& errors);
  void collectBlockReads(const Context& ctx, pdata::Timestamp now, client& c,
                         scrapererror::ScrapeErrors& errors);
  void collectDatabaseTableMetrics(const Context& ctx, pdata::Timestamp now, client& c,
                                   scrapererror::ScrapeErrors& errors);

  // The rows of a statistics operation; a failure is logged with `message`
  // and recorded as a partial error, and the rows that came with it are kept.
  std::vector<MetricStat> RowsOf(Result<std::vector<MetricStat>> result, std::string_view message,
                                 scrapererror::ScrapeErrors& errors) const;

  // Records every stats entry of every row, whatever its key, through
  // `record` with the row's database.
  using DatabaseRecorder = void (metadata::MetricsBuilder::*)(pdata::Timestamp, int64_t,
                                                              std::string_view);
  void RecordEveryEntry(const std::vector<MetricStat>& rows, pdata::Timestamp now,
                        DatabaseRecorder record, scrapererror::ScrapeErrors& errors);

  // `value` as a number, or a partial error in `errors` (and false) when it
  // is not one.
  bool ParseValue(std::string_view key, std::string_view value, int64_t& out,
                  scrapererror::ScrapeErrors& errors) const;

  logging::Logger logger_;
  std::shared_ptr<const Config> config_;
  std::shared_ptr<postgreSQLClientFactory> client_factory_;
  metadata::MetricsBuilder metrics_builder_;
};

// A scraper over `config` (read again at every scrape, but for its metric
// settings, which are read here) with its own metrics builder. `config` and
// `client_factory` must not be null.
std::shared_ptr<postgreSQLScraper> newPostgreSQLScraper(
    logging::Logger logger, std::shared_ptr<const Config> config,
    std::shared_ptr<postgreSQLClientFactory> client_factory);

// `value` as a base-10 signed 64-bit integer (an optional sign, then digits,
// nothing else). On failure logs "invalid value" at info level with the
// fields expectedType ("int"), key and value, and returns 0 with the parse
// error.
Result<int64_t> parseInt(const logging::Logger& logger, std::string_view key,
                         std::string_view value);

}  // namespace ambrel::postgresqlreceiver

#endif  // AMBREL_RECEIVER_POSTGRESQLRECEIVER_SCRAPER_H_
