// The scraper over strict test doubles of the client factory and the clients.
#include "receiver/postgresqlreceiver/scraper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/logging/observer.h"
#include "receiver/postgresqlreceiver/client_mock.h"
#include "receiver/scrapererror/scrapeerror.h"

namespace ambrel::postgresqlreceiver {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Return;
using ::testing::StrictMock;

using Rows = Result<std::vector<MetricStat>>;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// One data point of a batch, with what identifies it.
struct Point {
  std::string metric;
  Attributes attributes;
  int64_t value = 0;
  // Attributes are compared in order, so an expected point must list them as the batch holds them:
  // database, then table, then the source, operation or state.
  friend bool operator==(const Point&, const Point&) = default;
  // GoogleTest finds this by argument-dependent lookup and uses it to print points when a matcher
  // fails.
  friend void PrintTo(const Point& p, std::ostream* os) {
    *os << p.metric << " {";
    for (const auto& [k, v] : p.attributes) *os << k << "=" << v << " ";
    *os << "} " << p.value;
  }
};

// The points of a scrape's batch in order. A batch with points has exactly
// one resource without attributes and one library named "ambreld/postgresql"
// without a version; every point has `start` and one time stamp shared by
// the whole batch, which `time` receives.
std::vector<Point> PointsOf(const pdata::Metrics& batch, pdata::Timestamp start,
                            pdata::Timestamp* time = nullptr) {
  std::vector<Point> points;
  // An empty batch has no resource to look at, so the checks below are skipped and `time` keeps
  // the value the caller gave it.
  if (batch.ResourceMetrics().Len() == 0) return points;
  // EXPECT rather than ASSERT, because ASSERT macros need a function that returns void. At(0)
  // stays in range since the length is not zero here.
  EXPECT_EQ(batch.ResourceMetrics().Len(), 1);
  const pdata::ResourceMetrics rm = batch.ResourceMetrics().At(0);
  EXPECT_EQ(rm.Resource().Attributes().Len(), 0);
  EXPECT_EQ(rm.InstrumentationLibraryMetrics().Len(), 1);
  const pdata::InstrumentationLibraryMetrics ilm = rm.InstrumentationLibraryMetrics().At(0);
  EXPECT_EQ(ilm.InstrumentationLibrary().Name(), "ambreld/postgresql");
  EXPECT_EQ(ilm.InstrumentationLibrary().Version(), "");
  // A set folds equal time stamps together, so one element at the end means that all points carry
  // the same time.
  std::set<uint64_t> times;
  for (int64_t i = 0; i < ilm.Metrics().Len(); ++i) {
    const pdata::Metric m = ilm.Metrics().At(i);
    const pdata::NumberDataPointSlice dps = m.Sum().DataPoints();
    for (int64_t j = 0; j < dps.Len(); ++j) {
      const pdata::NumberDataPoint dp = dps.At(j);
      // The reference stays valid while the attributes are added, because `points` does not grow
      // again until the next data point.
      Point& p = points.emplace_back(Point{m.Name(), {}, dp.IntVal()});
      dp.Attributes().Range([&](const std::string& k, pdata::AttributeValue v) {
        p.attributes.emplace_back(k, v.StringVal());
        return true;
      });
      EXPECT_EQ(dp.StartTimestamp(), start);
      times.insert(static_cast<uint64_t>(dp.Timestamp()));
    }
  }
  // This also fails for a resource without data points, as the set is then empty; the next line
  // guards against reading from it in that case.
  EXPECT_EQ(times.size(), 1u) << "one time stamp per scrape";
  if (time != nullptr && !times.empty()) *time = pdata::Timestamp(*times.begin());
  return points;
}

// The points that a scrape of the canned rows gives, in emission order, for
// `databases`; only the databases at the positions in `with_tables` have
// per-table points.
std::vector<Point> ExpectedPoints(const std::vector<std::string>& databases,
                                  const std::set<int>& with_tables) {
  // The order within these arrays is the order in which the points of one table are expected, so
  // rearranging them breaks the comparisons.
  const char* sources[] = {"heap_read",  "heap_hit",  "idx_read",  "idx_hit",
                           "toast_read", "toast_hit", "tidx_read", "tidx_hit"};
  const char* operations[] = {"ins", "upd", "del", "hot_upd"};
  const char* states[] = {"live", "dead"};
  const char* tables[] = {"public.table1", "public.table2"};
  std::vector<Point> points;
  // The i-th database gets `base + i`, so points of different databases differ in value as well as
  // in name. With three databases and base 1 the commits are 1, 2 and 3.
  auto per_database = [&](const char* metric, int base) {
    for (int i = 0; i < static_cast<int>(databases.size()); ++i) {
      points.push_back({metric, {{"database", databases[i]}}, base + i});
    }
  };
  // `keys` of `key`, the k-th of table t with the value base + per_table*t + k + i.
  auto per_table = [&](const char* metric, const char* key, auto& keys, int base) {
    // `keys` is taken by reference to keep its array type; as a pointer it would have no size for
    // std::size.
    const int n = static_cast<int>(std::size(keys));
    // The set iterates in ascending order, so the tables follow the order of `databases`, and `i`
    // stays the position in the full list even when some databases are left out.
    for (int i : with_tables) {
      for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < n; ++k) {
          // For operations (base 39, n = 4) the "upd" of public.table2 in the first database is 39
          // + 4 * 1 + 1 + 0 = 44, and the "hot_upd" of public.table1 is 39 + 0 + 3 + 0 = 42.
          points.push_back({metric,
                            {{"database", databases[i]}, {"table", tables[t]}, {key, keys[k]}},
                            base + n * t + k + i});
        }
      }
    }
  };
  // Points are grouped by metric first and by database second, with the metrics in alphabetical
  // order. The bases must agree with the canned rows of the test doubles.
  per_database("postgresql.backends", 3);
  per_table("postgresql.blocks_read", "source", sources, 19);
  per_database("postgresql.commits", 1);
  per_database("postgresql.db_size", 4);
  per_table("postgresql.operations", "operation", operations, 39);
  per_database("postgresql.rollbacks", 2);
  per_table("postgresql.rows", "state", states, 7);
  return points;
}

// The usual case, in which each database's own client works and so each position has per-table
// points.
std::vector<Point> ExpectedPoints(const std::vector<std::string>& databases) {
  std::set<int> all;
  for (int i = 0; i < static_cast<int>(databases.size()); ++i) all.insert(i);
  return ExpectedPoints(databases, all);
}

// "level|message|key=value|..." for each entry.
std::vector<std::string> Lines(const std::shared_ptr<logging::ObservedLogs>& logs) {
  std::vector<std::string> out;
  for (const logging::Entry& e : logs->All()) {
    std::string line = std::string(logging::LevelName(e.level)) + "|" + e.message;
    // A field with an empty text still leaves its key in the line, as in "value=", so an empty
    // value can be told from a missing field.
    for (const logging::Field& f : e.fields) line += "|" + f.key + "=" + f.text;
    out.push_back(std::move(line));
  }
  return out;
}

// An error of another kind gives a null pointer and so false. The zero count is part of the check:
// these scrape errors are partial without stating a number of failed points.
bool IsPartialWithNoFailures(const Error& err) {
  const auto* partial = errors::KindOf<scrapererror::PartialScrapeError>(err);
  return partial != nullptr && partial->Failed == 0;
}

// Holds what a scraper is built from and what it leaves behind. Tests that run several cases
// replace or empty these members between them, because SetUp runs once per test and not once per
// case.
class ScraperTest : public ::testing::Test {
 public:
  // The doubles for `databases`, recording the order of their closes.
  void initMocks(const std::vector<std::string>& databases) {
    // The factory sets its default expectations first. GoogleMock tries the newest matching
    // expectation first, so a test that wants another answer must set it after this call.
    factory_->initMocks(databases);
    for (const auto& [name, c] : factory_->clients) {
      // WillRepeatedly also accepts no call at all, so a missing or misplaced close shows up only
      // when a test compares `closed_`. The name is copied into the action because the action
      // outlives this loop.
      EXPECT_CALL(*c, Close()).WillRepeatedly([this, name = name] {
        closed_.push_back(name);
        return Error();
      });
    }
  }

  // The empty name stands for the server-wide client. A name that was not passed to initMocks
  // makes at() throw.
  StrictMock<mockClient>& MockOf(const std::string& database) {
    return *factory_->clients.at(database);
  }

  // Takes the members as they are now, so a replaced factory or changed metric settings must be in
  // place before this call.
  std::shared_ptr<postgreSQLScraper> MakeScraper() {
    return newPostgreSQLScraper(logger_, cfg_, factory_);
  }

  std::shared_ptr<StrictMock<mockClientFactory>> factory_ =
      std::make_shared<StrictMock<mockClientFactory>>();
  // Tests that leave `Databases` alone rely on the default being empty, which makes the scraper
  // ask the server for the list.
  std::shared_ptr<Config> cfg_ = createDefaultConfig();
  logging::Logger logger_;
  std::shared_ptr<logging::ObservedLogs> logs_;
  // Database names in the order their clients were closed, with "" for the server-wide one.
  std::vector<std::string> closed_;

  // Observing from debug level up lets the tests see the info lines about bad values as well as
  // the errors.
  void SetUp() override { std::tie(logger_, logs_) = logging::NewObserver(logging::Level::kDebug); }
};

TEST_F(ScraperTest, ConfiguredAndListedDatabasesGiveEveryPointInOrder) {
  // `configured` goes into the configuration, while `databases` names the doubles to set up and
  // the databases whose points are expected. An empty `configured` means that the names must come
  // from the listing.
  struct Case {
    std::string desc;
    std::vector<std::string> configured;
    std::vector<std::string> databases;
  };
  const Case cases[] = {
      {"one configured", {"vorn"}, {"vorn"}},
      {"one listed", {}, {"vorn"}},
      {"three listed", {}, {"vorn", "kelda", "strommel"}},
      {"three configured", {"vorn", "kelda", "strommel"}, {"vorn", "kelda", "strommel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    // Expectations pile up on a mock, so each case starts with a new factory. Dropping the old one
    // also lets GoogleMock verify the previous case.
    factory_ = std::make_shared<StrictMock<mockClientFactory>>();
    closed_.clear();
    initMocks(c.databases);
    // Outranks the listing expectation from initMocks, so with configured names a single call to
    // listDatabases fails the case.
    if (!c.configured.empty()) EXPECT_CALL(MockOf(""), listDatabases(_)).Times(0);
    cfg_->Databases = c.configured;

    std::shared_ptr<postgreSQLScraper> scraper = MakeScraper();
    auto [batch, err] = scraper->scrape(Background());
    EXPECT_FALSE(err) << err.message();
    // Each database gives 4 points of its own plus, for each of its two tables, 8 block sources, 4
    // operations and 2 row states: 4 + 2 * 14 = 32. Three databases give 96.
    EXPECT_EQ(batch.DataPointCount(), static_cast<int64_t>(32 * c.databases.size()));
    EXPECT_THAT(PointsOf(batch, scraper->startTime()),
                ElementsAreArray(ExpectedPoints(c.databases)));
    // The per-database clients close in the reverse of the order they were opened, and the
    // server-wide client follows them all.
    std::vector<std::string> closes(c.databases.rbegin(), c.databases.rend());
    closes.push_back("");
    EXPECT_THAT(closed_, ElementsAreArray(closes));
    // The log is not emptied between cases, so a line from an earlier case would fail here too.
    EXPECT_THAT(Lines(logs_), IsEmpty());
  }
}

TEST_F(ScraperTest, AnEmptyListingRunsTheUnfilteredQueriesAndGivesTheEmptyBatch) {
  initMocks({});  // the cross-database queries expect the empty list
  auto [batch, err] = MakeScraper()->scrape(Background());
  EXPECT_FALSE(err) << err.message();
  EXPECT_EQ(batch.ResourceMetrics().Len(), 0);
  // With no names there is no per-database client, which leaves the server-wide one as the sole
  // close.
  EXPECT_THAT(closed_, ElementsAre(""));
}

TEST_F(ScraperTest, FailedClientsAndListingGiveTheirErrorsUnchanged) {
  const Error boom = errors::New("boom");
  const std::vector<std::string> three = {"vorn", "kelda", "strommel"};

  {
    SCOPED_TRACE("no server-wide client");
    // No other expectation exists on this strict factory yet, so an attempt to go on and open a
    // database client would fail the test.
    EXPECT_CALL(*factory_, getClient(_, ""))
        .WillOnce(Return(Result<std::shared_ptr<client>>(boom)));
    auto [batch, err] = MakeScraper()->scrape(Background());
    EXPECT_EQ(err, boom);
    EXPECT_EQ(batch.ResourceMetrics().Len(), 0);
    EXPECT_THAT(Lines(logs_),
                ElementsAre("error|Failed to initialize connection to postgres|error=boom"));
  }

  {
    SCOPED_TRACE("no listing");
    logs_->TakeAll();
    // The factory from the block above is kept. The expectations added here are newer and so come
    // before its used-up failure for the empty name.
    initMocks(three);
    // The listing returns names along with its error. The scrape must not use them: the batch
    // stays empty and no database client appears among the closes.
    EXPECT_CALL(MockOf(""), listDatabases(_))
        .WillOnce(Return(Result<std::vector<std::string>>(three, boom)));
    auto [batch, err] = MakeScraper()->scrape(Background());
    EXPECT_EQ(err, boom);
    EXPECT_EQ(batch.ResourceMetrics().Len(), 0);
    EXPECT_THAT(Lines(logs_),
                ElementsAre("error|Failed to request list of databases from postgres|error=boom"));
    EXPECT_THAT(closed_, ElementsAre(""));
  }

  {
    SCOPED_TRACE("no client for the second database");
    logs_->TakeAll();
    closed_.clear();
    factory_ = std::make_shared<StrictMock<mockClientFactory>>();
    initMocks(three);
    // Replaces the answer for the middle database, which shows that the loop carries on to
    // "strommel" after a failure.
    EXPECT_CALL(*factory_, getClient(_, "kelda"))
        .WillOnce(Return(Result<std::shared_ptr<client>>(boom)));
    std::shared_ptr<postgreSQLScraper> scraper = MakeScraper();
    auto [batch, err] = scraper->scrape(Background());
    EXPECT_EQ(err, boom) << "a plain error, the factory's own";
    EXPECT_FALSE(scrapererror::IsPartialScrapeError(err));
    // Positions 0 and 2 have per-table points, while "kelda" keeps its commits, rollbacks, size
    // and backends, since those come from the server-wide client. Values keep their positions:
    // strommel's first blocks_read is 19 + 2 = 21.
    EXPECT_THAT(PointsOf(batch, scraper->startTime()),
                ElementsAreArray(ExpectedPoints(three, {0, 2})));
    EXPECT_THAT(Lines(logs_), ElementsAre("error|Failed to initialize connection to "
                                          "postgres|database=kelda|error=boom"));
    EXPECT_THAT(closed_, ElementsAre("strommel", "vorn", ""));
  }
}

TEST_F(ScraperTest, AFailedQueryIsAPartialErrorAndKeepsTheRowsThatCameWithIt) {
  // `fail` makes one query return its full canned rows together with an error; `message` is the
  // log line expected for that query.
  struct Case {
    std::string message;
    std::function<void(ScraperTest&, const Error&)> fail;
  };
  const std::vector<std::string> one = {"vorn"};
  const Case cases[] = {
      {"Errors encountered while fetching commits and rollbacks",
       [&](ScraperTest& t, const Error& e) {
         EXPECT_CALL(t.MockOf(""), getCommitsAndRollbacks(_, one))
             .WillOnce(Return(Rows(CannedCommitsAndRollbacks(one), e)));
       }},
      {"Errors encountered while fetching database size",
       [&](ScraperTest& t, const Error& e) {
         EXPECT_CALL(t.MockOf(""), getDatabaseSize(_, one))
             .WillOnce(Return(Rows(CannedDatabaseSize(one), e)));
       }},
      {"Errors encountered while fetching backends",
       [&](ScraperTest& t, const Error& e) {
         EXPECT_CALL(t.MockOf(""), getBackends(_, one))
             .WillOnce(Return(Rows(CannedBackends(one), e)));
       }},
      {"Errors encountered while fetching blocks read by table",
       [](ScraperTest& t, const Error& e) {
         EXPECT_CALL(t.MockOf("vorn"), getBlocksReadByTable(_))
             .WillOnce(Return(Rows(CannedBlocksReadByTable("vorn", 0), e)));
       }},
      {"Errors encountered while fetching database table metrics",
       [](ScraperTest& t, const Error& e) {
         EXPECT_CALL(t.MockOf("vorn"), getDatabaseTableMetrics(_))
             .WillOnce(Return(Rows(CannedDatabaseTableMetrics("vorn", 0), e)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    factory_ = std::make_shared<StrictMock<mockClientFactory>>();
    closed_.clear();
    logs_->TakeAll();
    initMocks(one);
    const Error boom = errors::New("query failed");
    // Must follow initMocks, or the default expectation would be the newer one and the query would
    // succeed.
    c.fail(*this, boom);
    std::shared_ptr<postgreSQLScraper> scraper = MakeScraper();
    auto [batch, err] = scraper->scrape(Background());
    EXPECT_TRUE(IsPartialWithNoFailures(err));
    EXPECT_EQ(err.message(), "query failed");
    // The complete list is expected, since the failing query still delivered its rows and the
    // other four queries ran as usual.
    EXPECT_THAT(PointsOf(batch, scraper->startTime()), ElementsAreArray(ExpectedPoints(one)));
    EXPECT_THAT(Lines(logs_), ElementsAre("error|" + c.message + "|error=query failed"));
    EXPECT_THAT(closed_, ElementsAre("vorn", ""));
  }
}

TEST_F(ScraperTest, AValueThatIsNoIntegerIsAPartialErrorAndLosesOnlyItsPoints) {
  // Takes the points by value so that `all` can be reused by each case. A point in `gone` that
  // matches nothing is not removed, and the case then fails on the surplus point.
  auto without = [](std::vector<Point> points, const std::vector<Point>& gone) {
    for (const Point& p : gone) std::erase(points, p);
    return points;
  };
  const std::vector<std::string> one = {"vorn"};
  const std::vector<Point> all = ExpectedPoints(one);
  const Point commit{"postgresql.commits", {{"database", "vorn"}}, 1};
  const Point rollback{"postgresql.rollbacks", {{"database", "vorn"}}, 2};
  // 42 and 44 follow from the operations formula in ExpectedPoints: 39 + 3 for the fourth
  // operation of the first table, 39 + 4 + 1 for the second operation of the second table.
  const Point hot_upd{"postgresql.operations",
                      {{"database", "vorn"}, {"table", "public.table1"}, {"operation", "hot_upd"}},
                      42};
  const Point upd{"postgresql.operations",
                  {{"database", "vorn"}, {"table", "public.table2"}, {"operation", "upd"}},
                  44};
  const Point size{"postgresql.db_size", {{"database", "vorn"}}, 4};

  struct Case {
    std::string desc;
    std::function<void(ScraperTest&)> set_up;
    std::vector<Point> points;
    std::vector<std::string> logs;  // besides none; an error only with logs
  };
  auto with_commits_row = [&](MetricStat row) {
    // `row` is copied because the parameter is gone by the time the case runs; `one` lives as long
    // as the test and can be captured by reference.
    return [&, row](ScraperTest& t) {
      EXPECT_CALL(t.MockOf(""), getCommitsAndRollbacks(_, one)).WillOnce(Return(Rows({row})));
    };
  };
  auto with_table_rows = [](std::function<void(std::vector<MetricStat>&)> change) {
    return [change](ScraperTest& t) {
      // Index 0 gives the values of the first database, so the rows that `change` leaves alone
      // still match `all`.
      std::vector<MetricStat> rows = CannedDatabaseTableMetrics("vorn", 0);
      change(rows);
      EXPECT_CALL(t.MockOf("vorn"), getDatabaseTableMetrics(_)).WillOnce(Return(Rows(rows)));
    };
  };
  // xact_commit is parsed before xact_rollback, and a failure ends the row: "12a" loses the valid
  // rollback "2" too, while a bad rollback comes after the commit was recorded. A missing
  // xact_commit is parsed as empty text and reported, but a missing table key is skipped silently.
  // In the table rows hot_upd is the last entry and upd is at index 3.
  const Case cases[] = {
      {"letters in xact_commit skip the row's rollbacks",
       with_commits_row({"vorn", "", {{"xact_commit", "12a"}, {"xact_rollback", "2"}}}),
       without(all, {commit, rollback}),
       {"info|invalid value|expectedType=int|key=xact_commit|value=12a"}},
      {"no xact_commit reads as the empty text",
       with_commits_row({"vorn", "", {{"xact_rollback", "2"}}}),
       without(all, {commit, rollback}),
       {"info|invalid value|expectedType=int|key=xact_commit|value="}},
      {"a bad xact_rollback alone keeps the commits",
       with_commits_row({"vorn", "", {{"xact_commit", "1"}, {"xact_rollback", "+-2"}}}),
       without(all, {rollback}),
       {"info|invalid value|expectedType=int|key=xact_rollback|value=+-2"}},
      {"a size out of range",
       [&](ScraperTest& t) {
         // One more than the largest signed 64-bit integer, so the digits are well formed and only
         // the range check refuses them.
         EXPECT_CALL(t.MockOf(""), getDatabaseSize(_, one))
             .WillOnce(Return(Rows({{"vorn", "", {{"db_size", "9223372036854775808"}}}})));
       },
       without(all, {size}),
       {"info|invalid value|expectedType=int|key=db_size|value=9223372036854775808"}},
      {"a table without hot_upd: no point and no error",
       with_table_rows([](std::vector<MetricStat>& rows) { rows[0].stats.pop_back(); }),
       without(all, {hot_upd}),
       {}},
      {"a bad table value loses that value alone",
       with_table_rows([](std::vector<MetricStat>& rows) { rows[1].stats[3].second = " 44"; }),
       without(all, {upd}),
       {"info|invalid value|expectedType=int|key=upd|value= 44"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    factory_ = std::make_shared<StrictMock<mockClientFactory>>();
    logs_->TakeAll();
    initMocks(one);
    c.set_up(*this);
    std::shared_ptr<postgreSQLScraper> scraper = MakeScraper();
    auto [batch, err] = scraper->scrape(Background());
    EXPECT_THAT(PointsOf(batch, scraper->startTime()), ElementsAreArray(c.points));
    EXPECT_THAT(Lines(logs_), ElementsAreArray(c.logs));
    // An error is expected exactly when something was logged, which is how the case without
    // hot_upd proves that the absent key is no failure.
    if (c.logs.empty()) {
      EXPECT_FALSE(err) << err.message();
    } else {
      EXPECT_TRUE(IsPartialWithNoFailures(err)) << err.message();
      // The combined message starts with the parse error's own text.
      EXPECT_THAT(err.message(), ::testing::StartsWith("parsing "));
    }
  }
}

TEST_F(ScraperTest, WithEveryMetricDisabledTheQueriesStillRunAndTheBatchIsEmpty) {
  // Has to happen before MakeScraper, because the metric settings are read when the scraper is
  // built and not at each scrape.
  cfg_->Metrics = {};
  const std::vector<std::string> one = {"vorn"};
  initMocks(one);
  // Each query exactly once, and a value that fails to parse.
  EXPECT_CALL(MockOf(""), getCommitsAndRollbacks(_, one))
      .WillOnce(Return(Rows({{"vorn", "", {{"xact_commit", "x"}}}})));
  // WillOnce means exactly one call, so the test fails both when a disabled metric skips its query
  // and when a query runs twice.
  EXPECT_CALL(MockOf(""), getDatabaseSize(_, one)).WillOnce(Return(Rows(CannedDatabaseSize(one))));
  EXPECT_CALL(MockOf(""), getBackends(_, one)).WillOnce(Return(Rows(CannedBackends(one))));
  EXPECT_CALL(MockOf("vorn"), getBlocksReadByTable(_))
      .WillOnce(Return(Rows(CannedBlocksReadByTable("vorn", 0))));
  EXPECT_CALL(MockOf("vorn"), getDatabaseTableMetrics(_))
      .WillOnce(Return(Rows(CannedDatabaseTableMetrics("vorn", 0))));
  auto [batch, err] = MakeScraper()->scrape(Background());
  // The empty batch and the error come together: "x" is parsed and reported although the commits
  // metric is off.
  EXPECT_EQ(batch.ResourceMetrics().Len(), 0);
  EXPECT_TRUE(IsPartialWithNoFailures(err));
  EXPECT_THAT(Lines(logs_),
              ElementsAre("info|invalid value|expectedType=int|key=xact_commit|value=x"));
}

TEST_F(ScraperTest, PointsShareTheScrapesTimeAndTheBuildersStartTime) {
  initMocks({"vorn", "kelda"});
  // Both scrapes use one scraper, to show that the first leaves nothing behind in the builder. Two
  // databases give 2 * 32 = 64 points each time; leftovers would raise the second count.
  std::shared_ptr<postgreSQLScraper> scraper = MakeScraper();
  pdata::Timestamp first, second;
  auto [batch1, err1] = scraper->scrape(Background());
  ASSERT_FALSE(err1);
  EXPECT_EQ(PointsOf(batch1, scraper->startTime(), &first).size(), 64u);
  auto [batch2, err2] = scraper->scrape(Background());
  ASSERT_FALSE(err2);
  EXPECT_EQ(PointsOf(batch2, scraper->startTime(), &second).size(), 64u);
  // Not strictly less, because two readings of the clock can be equal.
  EXPECT_LE(scraper->startTime(), first);
  EXPECT_LE(first, second);
  EXPECT_NE(batch1, batch2);
}

TEST(ScraperDeathTest, NeedsAConfigurationAndAClientFactory) {
  const auto factory = std::make_shared<StrictMock<mockClientFactory>>();
  // The missing argument ends the process, so the statement runs in a child process and the text
  // is matched against what that child writes to standard error.
  EXPECT_DEATH(newPostgreSQLScraper(logging::NewNop(), nullptr, factory), "needs a configuration");
  EXPECT_DEATH(newPostgreSQLScraper(logging::NewNop(), createDefaultConfig(), nullptr),
               "needs a client factory");
}

TEST(ParseIntTest, AcceptsOnlyBase10Int64AndLogsWhatItRefuses) {
  struct Case {
    std::string value;
    int64_t want;
    // Compared with the message of the returned error, which is empty on success.
    std::string error;  // empty: none
  };
  // Covers both ends of the range and the first value beyond it, which gives 0 and not the nearest
  // limit. Underscores, hexadecimal prefixes and surrounding blanks are refused as syntax errors.
  const Case cases[] = {
      {"+17", 17, ""},
      {"-9223372036854775808", INT64_MIN, ""},
      {"9223372036854775807", INT64_MAX, ""},
      {"9223372036854775808", 0, "parsing \"9223372036854775808\": value out of range"},
      {"", 0, "parsing \"\": invalid syntax"},
      {"1_000", 0, "parsing \"1_000\": invalid syntax"},
      {"12 ", 0, "parsing \"12 \": invalid syntax"},
      {"0x1f", 0, "parsing \"0x1f\": invalid syntax"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A new observer for each case keeps the lines of earlier failures out of the comparison.
    auto [logger, logs] = logging::NewObserver(logging::Level::kDebug);
    auto [got, err] = parseInt(logger, "k", c.value);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(err.message(), c.error);
    EXPECT_THAT(Lines(logs),
                c.error.empty()
                    ? std::vector<std::string>{}
                    : std::vector<std::string>{"info|invalid value|expectedType=int|key=k|value=" +
                                               c.value});
  }
}

}  // namespace
}  // namespace ambrel::postgresqlreceiver
