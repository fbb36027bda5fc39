/*
 * Turns the statistics of a PostgreSQL server into one batch of metrics per scrape. A first client
 * finds the databases, unless the configuration names them, and answers the queries that span
 * them; then each database gets a client of its own for the per-table queries. The collect methods
 * parse the text values of the rows and record points in the metrics builder, a member that
 * outlives the scrape, and one Emit at the end moves them into the batch. Only a failure of the
 * first client or of the listing ends a scrape early; later ones are logged, gathered and returned
 * beside the metrics.
 */
#include "receiver/postgresqlreceiver/scraper.h"

#include <chrono>
#include <utility>

#include "platform/errors/check.h"
#include "platform/text/numbers.h"
#include "receiver/postgresqlreceiver/connstring.h"

namespace ambrel::postgresqlreceiver {

namespace {

constexpr std::string_view kLibraryName = "ambreld/postgresql";
constexpr std::string_view kConnectFailed = "Failed to initialize connection to postgres";
// These keys are looked up in the rows and also become the attribute values of the points. They
// have to match the column aliases of kDatabaseTableMetricsQuery: a key without a match is skipped
// without an error, so its points would just be absent.
constexpr std::string_view kTableStateKeys[] = {"live", "dead"};
constexpr std::string_view kTableOperationKeys[] = {"ins", "upd", "del", "hot_upd"};

// The clients of one scrape. Closes them when it goes, in the reverse order
// of their opening, so the server-wide client, opened first, is closed last.
// Errors of closing are of no use to the scrape and are dropped.
class OpenClients {
 public:
  OpenClients() = default;
  OpenClients(const OpenClients&) = delete;
  OpenClients& operator=(const OpenClients&) = delete;
  ~OpenClients() {
    for (auto it = clients_.rbegin(); it != clients_.rend(); ++it) {
      static_cast<void>((*it)->Close());
    }
  }

  // Shares ownership of the client until the scrape ends. The reference stays good across later
  // calls, because a growing vector moves the pointers and not the clients they point to.
  client& Add(std::shared_ptr<client> c) {
    AMBREL_CHECK(c != nullptr,
                 "postgresqlreceiver: a client factory gave neither client nor error");
    clients_.push_back(std::move(c));
    return *clients_.back();
  }

 private:
  std::vector<std::shared_ptr<client>> clients_;
};

// The metric settings of the scraper's configuration, which must be there.
const metadata::MetricsSettings& MetricsOf(const std::shared_ptr<const Config>& config) {
  // Checked here because the constructor needs the settings in its initializer list, before its
  // body could check anything.
  AMBREL_CHECK(config != nullptr, "postgresqlreceiver: the scraper needs a configuration");
  return config->Metrics;
}

// The cast fixes the unit at nanoseconds, whatever tick the system clock has on the platform.
pdata::Timestamp WallClock() {
  return pdata::NewTimestampFromTime(
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

}  // namespace

Result<std::shared_ptr<client>> defaultClientFactory::getClient(const Config& cfg,
                                                                const std::string& database) {
  // The two casts pick out the address and the TLS settings, which Config inherits as base
  // classes. The database comes from the argument, so one configuration serves the server-wide
  // client and those of the single databases.
  postgreSQLConfig settings{
      .username = cfg.Username,
      .password = cfg.Password,
      .database = database,
      .address = static_cast<const confignet::NetAddr&>(cfg),
      .tls = static_cast<const configtls::TLSClientSetting&>(cfg),
  };
  auto [c, err] = newPostgreSQLClient(settings);
  if (err) return err;
  return std::shared_ptr<client>(std::move(c));
}

// The class must declare config_ before metrics_builder_: members are initialised in the order of
// declaration, and MetricsOf reads the member, as the parameter has been moved from by then.
postgreSQLScraper::postgreSQLScraper(logging::Logger logger, std::shared_ptr<const Config> config,
                                     std::shared_ptr<postgreSQLClientFactory> client_factory)
    : logger_(std::move(logger)),
      config_(std::move(config)),
      client_factory_(std::move(client_factory)),
      metrics_builder_(metadata::NewMetricsBuilder(MetricsOf(config_))) {
  AMBREL_CHECK(client_factory_ != nullptr,
               "postgresqlreceiver: the scraper needs a client factory");
}

std::shared_ptr<postgreSQLScraper> newPostgreSQLScraper(
    logging::Logger logger, std::shared_ptr<const Config> config,
    std::shared_ptr<postgreSQLClientFactory> client_factory) {
  return std::make_shared<postgreSQLScraper>(std::move(logger), std::move(config),
                                             std::move(client_factory));
}

Result<pdata::Metrics> postgreSQLScraper::scrape(const Context& ctx) {
  // A copy, so that a list fetched from the server never ends up in the configuration. With no
  // names configured, each scrape asks again and so follows databases that come and go.
  std::vector<std::string> databases = config_->Databases;

  // Closes what it holds when the scrape returns, however it returns.
  OpenClients clients;
  auto [list_client, err] = client_factory_->getClient(*config_, "");
  if (err) {
    logger_.Error(kConnectFailed, logging::Error(err));
    return {pdata::NewMetrics(), err};
  }
  client& server = clients.Add(std::move(list_client));

  // Configured names are not compared with the server's list. One that does not exist still gets
  // its turn in the loop below, where its failure leaves the other databases alone.
  if (databases.empty()) {
    auto [listed, list_err] = server.listDatabases(ctx);
    if (list_err) {
      logger_.Error("Failed to request list of databases from postgres", logging::Error(list_err));
      return {pdata::NewMetrics(), list_err};
    }
    databases = std::move(listed);
  }

  pdata::Metrics metrics = pdata::NewMetrics();
  const pdata::InstrumentationLibraryMetrics library =
      metrics.ResourceMetrics().AppendEmpty().InstrumentationLibraryMetrics().AppendEmpty();
  library.InstrumentationLibrary().SetName(kLibraryName);

  // Read once and given to every collect method, so that all points of a batch carry the same time
  // however long the queries take.
  const pdata::Timestamp now = WallClock();
  scrapererror::ScrapeErrors errors;
  collectCommitsAndRollbacks(ctx, now, server, databases, errors);
  collectDatabaseSize(ctx, now, server, databases, errors);
  // Runs before the loop creates the clients of the single databases, so the backends it counts
  // cannot include theirs from this scrape.
  collectBackends(ctx, now, server, databases, errors);

  for (const std::string& database : databases) {
    auto [db_client, db_err] = client_factory_->getClient(*config_, database);
    if (db_err) {
      // Added as a plain error, while failed queries and values are added as partial ones.
      errors.Add(db_err);
      logger_.Error(kConnectFailed, logging::String("database", database), logging::Error(db_err));
      continue;
    }
    // The clients stay held until the scrape returns, not just for their turn: with three
    // databases, four are held at the end of the loop.
    client& c = clients.Add(std::move(db_client));
    collectBlockReads(ctx, now, c, errors);
    collectDatabaseTableMetrics(ctx, now, c, errors);
  }

  // Must follow the last collect call, since recorded points reach the batch only here. The early
  // returns above come before anything is recorded, so they leave no points behind in the builder.
  metrics_builder_.Emit(library.Metrics());
  // Without points the batch would still hold the resource and library entries made above; a fresh
  // one takes its place.
  if (metrics.DataPointCount() == 0) metrics = pdata::NewMetrics();
  return {std::move(metrics), errors.Combine()};
}

// A failed query does not stop the caller: its error is logged and recorded, and the rows that
// came with it are returned all the same. If there are none, the caller's loop does nothing.
std::vector<MetricStat> postgreSQLScraper::RowsOf(Result<std::vector<MetricStat>> result,
                                                  std::string_view message,
                                                  scrapererror::ScrapeErrors& errors) const {
  if (result.err) {
    logger_.Error(message, logging::Error(result.err));
    errors.AddPartial(0, std::move(result.err));
  }
  return std::move(result.value);
}

// Writes `out` only on success. The text "12" sets it to 12 and gives true; "x" leaves it as it
// was, records an error and gives false, and the caller skips that point.
bool postgreSQLScraper::ParseValue(std::string_view key, std::string_view value, int64_t& out,
                                   scrapererror::ScrapeErrors& errors) const {
  auto [parsed, err] = parseInt(logger_, key, value);
  if (err) {
    errors.AddPartial(0, std::move(err));
    return false;
  }
  out = parsed;
  return true;
}

void postgreSQLScraper::collectCommitsAndRollbacks(const Context& ctx, pdata::Timestamp now,
                                                   client& c,
                                                   const std::vector<std::string>& databases,
                                                   scrapererror::ScrapeErrors& errors) {
  const std::vector<MetricStat> rows =
      RowsOf(c.getCommitsAndRollbacks(ctx, databases),
             "Errors encountered while fetching commits and rollbacks", errors);
  // An absent value reads as the empty text, which is no number.
  auto value_of = [](const MetricStat& row, std::string_view key) {
    const std::string* value = row.Find(key);
    return value != nullptr ? std::string_view(*value) : std::string_view();
  };
  for (const MetricStat& row : rows) {
    int64_t value = 0;
    // The order matters on bad input: an unreadable commit count also skips the rollbacks of the
    // row, while an unreadable rollback count leaves the commits point already recorded.
    if (!ParseValue("xact_commit", value_of(row, "xact_commit"), value, errors)) continue;
    metrics_builder_.RecordPostgresqlCommitsDataPoint(now, value, row.database);
    if (!ParseValue("xact_rollback", value_of(row, "xact_rollback"), value, errors)) continue;
    metrics_builder_.RecordPostgresqlRollbacksDataPoint(now, value, row.database);
  }
}

// The key serves only to report a bad value and is not passed to `record`. This suits queries with
// one field per database: two entries in a row would become two points with the same attributes.
void postgreSQLScraper::RecordEveryEntry(const std::vector<MetricStat>& rows, pdata::Timestamp now,
                                         DatabaseRecorder record,
                                         scrapererror::ScrapeErrors& errors) {
  for (const MetricStat& row : rows) {
    for (const auto& [key, text] : row.stats) {
      int64_t value = 0;
      if (!ParseValue(key, text, value, errors)) continue;
      (metrics_builder_.*record)(now, value, row.database);
    }
  }
}

void postgreSQLScraper::collectDatabaseSize(const Context& ctx, pdata::Timestamp now, client& c,
                                            const std::vector<std::string>& databases,
                                            scrapererror::ScrapeErrors& errors) {
  RecordEveryEntry(RowsOf(c.getDatabaseSize(ctx, databases),
                          "Errors encountered while fetching database size", errors),
                   now, &metadata::MetricsBuilder::RecordPostgresqlDbSizeDataPoint, errors);
}

void postgreSQLScraper::collectBackends(const Context& ctx, pdata::Timestamp now, client& c,
                                        const std::vector<std::string>& databases,
                                        scrapererror::ScrapeErrors& errors) {
  RecordEveryEntry(
      RowsOf(c.getBackends(ctx, databases), "Errors encountered while fetching backends", errors),
      now, &metadata::MetricsBuilder::RecordPostgresqlBackendsDataPoint, errors);
}

void postgreSQLScraper::collectBlockReads(const Context& ctx, pdata::Timestamp now, client& c,
                                          scrapererror::ScrapeErrors& errors) {
  const std::vector<MetricStat> rows =
      RowsOf(c.getBlocksReadByTable(ctx), "Errors encountered while fetching blocks read by table",
             errors);
  for (const MetricStat& row : rows) {
    for (const auto& [source, text] : row.stats) {
      int64_t value = 0;
      if (!ParseValue(source, text, value, errors)) continue;
      // Whatever key the row carries becomes the source of the point, so a new field in the rows
      // needs no change here, unlike in collectDatabaseTableMetrics.
      metrics_builder_.RecordPostgresqlBlocksReadDataPoint(now, value, row.database, row.table,
                                                           source);
    }
  }
}

// Looks for the fixed keys only and ignores others. A row with all six gives two points of rows
// and four of operations; a bad value costs just its own point.
void postgreSQLScraper::collectDatabaseTableMetrics(const Context& ctx, pdata::Timestamp now,
                                                    client& c, scrapererror::ScrapeErrors& errors) {
  const std::vector<MetricStat> rows =
      RowsOf(c.getDatabaseTableMetrics(ctx),
             "Errors encountered while fetching database table metrics", errors);
  for (const MetricStat& row : rows) {
    // Absent keys are skipped without an error.
    for (std::string_view state : kTableStateKeys) {
      const std::string* text = row.Find(state);
      int64_t value = 0;
      if (text == nullptr || !ParseValue(state, *text, value, errors)) continue;
      metrics_builder_.RecordPostgresqlRowsDataPoint(now, value, row.database, row.table, state);
    }
    for (std::string_view operation : kTableOperationKeys) {
      const std::string* text = row.Find(operation);
      int64_t value = 0;
      if (text == nullptr || !ParseValue(operation, *text, value, errors)) continue;
      metrics_builder_.RecordPostgresqlOperationsDataPoint(now, value, row.database, row.table,
                                                           operation);
    }
  }
}

Result<int64_t> parseInt(const logging::Logger& logger, std::string_view key,
                         std::string_view value) {
  auto [parsed, err] = text::ParseInt(value);
  if (err) {
    logger.Info("invalid value", logging::String("expectedType", "int"),
                logging::String("key", key), logging::String("value", value));
    // The 0 is only a filler beside the error, so callers must check the error before using the
    // value.
    return {0, err};
  }
  return parsed;
}

}  // namespace ambrel::postgresqlreceiver
