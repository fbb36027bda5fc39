// The receiver's test executable: its eight tests, defined in the order in
// which they run, and the entry point that runs them.
//
// The scraper tests read their expected metrics by paths relative to the
// working directory, which must be this package's directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "component/componenttest/nop.h"
#include "config/componentid.h"
#include "config/receiver.h"
#include "consumer/consumertest/nop.h"
#include "internal/scrapertest/compare.h"
#include "internal/scrapertest/golden/golden.h"
#include "model/internal/data/protogen/schemas.h"
#include "model/pdata/metrics.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"
#include "platform/logging/logger.h"
#include "platform/text/path.h"
#include "receiver/postgresqlreceiver/client_mock.h"
#include "receiver/postgresqlreceiver/config.h"
#include "receiver/postgresqlreceiver/factory.h"
#include "receiver/postgresqlreceiver/scraper.h"

namespace ambrel::postgresqlreceiver {
namespace {

// The import path of the package under test.
constexpr char kImportPath[] = "ambrel/receiver/postgresqlreceiver";

::testing::AssertionResult ErrorsDeepEqual(const Error& expected, const Error& actual) {
  if (errors::DeepEqual(expected, actual)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << ::testing::PrintToString(expected)
                                       << ", got " << ::testing::PrintToString(actual);
}

// The factory's default configuration, which must be this receiver's record.
std::shared_ptr<Config> DefaultConfigOf(const component::ReceiverFactory& factory) {
  return std::dynamic_pointer_cast<Config>(factory.CreateDefaultConfig());
}

struct ValidationCase {
  std::string desc;
  std::function<void(Config&)> defaultConfigModifier;
  Error expected;
};

Error Unsupported(const char* field) {
  return errors::New(std::string("invalid config: field '") + field + "' not supported");
}

std::vector<ValidationCase> ValidationCases() {
  const auto with_login = [](Config& cfg) {
    cfg.Username = "vorn";
    cfg.Password = "zolk";
  };
  return {
      {"missing username and password", [](Config&) {},
       errors::Combine({errors::New("invalid config: missing username"),
                        errors::New("invalid config: missing password")})},
      {"missing password", [](Config& cfg) { cfg.Username = "vorn"; },
       errors::New("invalid config: missing password")},
      {"missing username", [](Config& cfg) { cfg.Password = "zolk"; },
       errors::New("invalid config: missing username")},
      {"bad endpoint",
       [with_login](Config& cfg) {
         with_login(cfg);
         cfg.Endpoint = "localhost";
       },
       errors::New("invalid config: 'endpoint' must be in the form <host>:<port> no matter what "
                   "'transport' is configured")},
      {"bad transport",
       [with_login](Config& cfg) {
         with_login(cfg);
         cfg.Transport = "teacup";
       },
       errors::New("invalid config: 'transport' must be 'tcp' or 'unix'")},
      {"unsupported SSL params",
       [with_login](Config& cfg) {
         with_login(cfg);
         cfg.ServerName = "notlocalhost";
         cfg.MinVersion = "1.0";
         cfg.MaxVersion = "1.0";
       },
       errors::Combine(
           {Unsupported("ServerName"), Unsupported("MaxVersion"), Unsupported("MinVersion")})},
      {"no error", with_login, Error()},
  };
}

// Sets environment variables for its lifetime and then restores them.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (const auto& [name, value] : vars) {
      const char* old = ::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      ::setenv(name, value, 1);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, old] : saved_) {
      if (old) {
        ::setenv(name, old->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Where a scrape takes its databases from: the configuration, or the
// server's list (the configuration names none).
enum class Databases { kConfigured, kListed };

// A scrape of the mock databases `databases`, named as `source` says,
// matches the expected file of `file_dir` (under testdata/scraper).
void ScrapeMatchesFile(const std::vector<std::string>& databases, Databases source,
                       const std::string& file_dir) {
  auto factory = std::make_shared<::testing::StrictMock<mockClientFactory>>();
  factory->initMocks(databases);
  std::shared_ptr<Config> cfg = createDefaultConfig();
  if (source == Databases::kConfigured) cfg->Databases = databases;
  auto scraper = newPostgreSQLScraper(logging::NewNop(), cfg, factory);

  auto [actual_metrics, err] = scraper->scrape(Background());
  ASSERT_FALSE(err) << err.message();

  const std::string expected_file =
      text::JoinPath({"testdata", "scraper", file_dir, "expected.json"});
  auto [expected_metrics, read_err] = golden::ReadMetrics(expected_file);
  ASSERT_FALSE(read_err) << read_err.message();

  const Error diff = scrapertest::CompareMetrics(expected_metrics, actual_metrics);
  ASSERT_FALSE(diff) << diff.message();
}

// Runs `body` as the subtest `name` of the running test, reported as
// "<test>/<name>" when it starts and when it ends, with its outcome. Its
// failures carry that name and fail the test; a fatal one stops the subtest
// alone, so the test goes on with what follows.
void RunSubtest(const std::string& name, const std::function<void()>& body) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string full_name = std::string(test->name()) + "/" + name;
  const int parts_before = test->result()->total_part_count();
  std::cout << "  [ RUN      ] " << full_name << std::endl;
  {
    SCOPED_TRACE(full_name);
    body();
  }
  bool failed = false;
  for (int i = parts_before; i < test->result()->total_part_count(); ++i) {
    failed = failed || test->result()->GetTestPartResult(i).failed();
  }
  std::cout << (failed ? "  [  FAILED  ] " : "  [       OK ] ") << full_name << std::endl;
}

TEST(postgresqlreceiver, TestValidate) {
  const std::vector<ValidationCase> cases = ValidationCases();
  for (const ValidationCase& tc : cases) {
    RunSubtest(tc.desc, [&tc] {
      auto factory = NewFactory();
      std::shared_ptr<Config> cfg = DefaultConfigOf(*factory);
      ASSERT_NE(cfg, nullptr);
      tc.defaultConfigModifier(*cfg);
      ASSERT_TRUE(ErrorsDeepEqual(tc.expected, cfg->Validate()));
    });
  }
}

TEST(postgresqlreceiver, TestType) {
  auto factory = NewFactory();
  ASSERT_EQ(factory->Type(), "postgresql");
}

TEST(postgresqlreceiver, TestValidConfig) {
  auto factory = NewFactory();
  std::shared_ptr<Config> cfg = DefaultConfigOf(*factory);
  ASSERT_NE(cfg, nullptr);
  cfg->Username = "vorn";
  cfg->Password = "zolk";
  const Error err = cfg->Validate();
  ASSERT_FALSE(err) << err.message();
}

TEST(postgresqlreceiver, TestCreateMetricsReceiver) {
  auto factory = NewFactory();
  // A record built from nothing: no endpoint or transport, every metric off.
  auto cfg = std::make_shared<Config>();
  static_cast<config::ReceiverSettings&>(*cfg) =
      config::NewReceiverSettings(config::NewComponentID("postgresql"));
  cfg->CollectionInterval = std::chrono::seconds(10);
  cfg->Username = "vorn";
  cfg->Password = "zolk";

  auto [receiver, err] = factory->CreateMetricsReceiver(
      Background(), componenttest::NewNopReceiverCreateSettings(), cfg, consumertest::NewNop());
  ASSERT_FALSE(err) << err.message();
  ASSERT_NE(receiver, nullptr);
}

TEST(postgresqlreceiver, TestUnsuccessfulScrape) {
  auto factory = NewFactory();
  std::shared_ptr<Config> cfg = DefaultConfigOf(*factory);
  ASSERT_NE(cfg, nullptr);
  cfg->Endpoint = "fake:11111";
  auto scraper =
      newPostgreSQLScraper(logging::NewNop(), cfg, std::make_shared<defaultClientFactory>());

  // The client connects to "fake" at the loopback address instead of looking
  // the name up, so that the scrape fails at once whatever name service the
  // machine has. Nothing may listen on that port: the scrape has no deadline,
  // so a listener that never answers would hold it.
  const ScopedEnv no_lookup({{"PGHOSTADDR", "127.0.0.1"}});
  auto [actual_metrics, err] = scraper->scrape(Background());
  ASSERT_TRUE(err);

  const Error diff = scrapertest::CompareMetrics(pdata::NewMetrics(), actual_metrics);
  ASSERT_FALSE(diff) << diff.message();
}

TEST(postgresqlreceiver, TestScraper) {
  ScrapeMatchesFile({"vorn"}, Databases::kConfigured, "vorn");
}

TEST(postgresqlreceiver, TestScraperNoDatabaseSingle) {
  ScrapeMatchesFile({"vorn"}, Databases::kListed, "vorn");
}

TEST(postgresqlreceiver, TestScraperNoDatabaseMultiple) {
  ScrapeMatchesFile({"vorn", "kelda", "strommel"}, Databases::kListed, "multiple");
}

}  // namespace
}  // namespace ambrel::postgresqlreceiver

// Registers the data model's schemas, records the import path of the package
// under test and runs the eight tests in the order of their definition (no
// shuffling, whatever the options say); exits with the run's status.
int main(int argc, char** argv) {
  ambrel::protogen::EnsureSchemasRegistered();
  ::testing::InitGoogleMock(&argc, argv);
  GTEST_FLAG_SET(shuffle, false);
  ::testing::Test::RecordProperty("import_path", ambrel::postgresqlreceiver::kImportPath);
  return RUN_ALL_TESTS();
}
