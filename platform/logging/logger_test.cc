/*
 * Checks what reaches the output of a logger: nothing from the no-op one, ordered fields at the
 * right levels from the observer, and one exact JSON line from the console encoding. The first two
 * tests go through Logger calls, while the last fills an Entry by hand, so its time is fixed and
 * the whole line can be compared.
 */
#include "platform/logging/logger.h"

#include <gtest/gtest.h>

#include "platform/logging/console.h"
#include "platform/logging/observer.h"

namespace ambrel::logging {
namespace {

TEST(LoggerTest, NopDiscardsEverything) {
  Logger logger = NewNop();
  // kError is the highest level, and a logger without a core refuses it too, so Log returns before
  // collecting fields.
  EXPECT_FALSE(logger.Enabled(Level::kError));
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  logger.Error("ignored", String("k", "v"));
  logger.With({String("scraper", "postgresql")}).Info("ignored too");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(LoggerTest, ObserverRecordsLevelsMessagesAndFieldsInOrder) {
  auto [logger, logs] = NewObserver(Level::kInfo);
  ambrel::Error err = errors::New("connection refused");
  // Lies under the observer's kInfo minimum, so three calls leave two entries.
  logger.Debug("below the level");
  logger.Info("invalid value", String("expectedType", "int"), String("key", "numbackends"),
              String("value", "x"));
  logger.With({String("scraper", "postgresql")})
      .Error("Error scraping metrics", logging::Error(err));

  std::vector<Entry> all = logs->All();
  // Stops the test on a wrong count, since the lines below index both entries.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].level, Level::kInfo);
  EXPECT_EQ(all[0].message, "invalid value");
  ASSERT_EQ(all[0].fields.size(), 3u);
  EXPECT_EQ(all[0].fields[0], String("expectedType", "int"));
  EXPECT_EQ(all[0].fields[2].text, "x");

  EXPECT_EQ(all[1].level, Level::kError);
  ASSERT_EQ(all[1].fields.size(), 2u);
  EXPECT_EQ(all[1].fields[0].key, "scraper") << "bound fields come first";
  EXPECT_EQ(all[1].fields[1].key, "error");
  EXPECT_EQ(all[1].fields[1].error, err);
  EXPECT_EQ(all[1].fields[1].text, "connection refused");

  EXPECT_EQ(logs->FilterMessage("invalid value").size(), 1u);
  // TakeAll empties the log, so it must come after All and FilterMessage, which leave the entries
  // in place.
  EXPECT_EQ(logs->TakeAll().size(), 2u);
  EXPECT_EQ(logs->Len(), 0u);
}

TEST(ConsoleTest, OneEscapedJSONLinePerEntry) {
  Entry entry;
  entry.level = Level::kWarn;
  entry.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1500));
  entry.message = "line\nbreak \"quoted\" <tag>";
  entry.fields = {String("db", "a\tb\x01"),
                  Int64("n", -3),
                  Bool("ok", true),
                  Float64("ratio", 0.5),
                  Float64("bad", 1.0 / 0.0),
                  Duration("interval", std::chrono::milliseconds(10)),
                  logging::Error(errors::New("boom"))};
  // 1500 ms prints as "01.5" without padding zeros, 10 ms becomes 0.01 seconds, and 1.0 / 0.0 is
  // written as a quoted string because JSON has no infinite number.
  EXPECT_EQ(FormatJSONLine(entry),
            "{\"level\":\"warn\",\"ts\":\"1970-01-01T00:00:01.5Z\","
            "\"msg\":\"line\\nbreak \\\"quoted\\\" \\u003ctag\\u003e\","
            "\"db\":\"a\\tb\\u0001\",\"n\":-3,\"ok\":true,\"ratio\":0.5,\"bad\":\"+Inf\","
            "\"interval\":0.01,\"error\":\"boom\"}\n");

  // 1970 has 365 days, so this is exactly the start of 1971; with no fraction the decimal point
  // disappears as well.
  entry.time = std::chrono::system_clock::time_point(std::chrono::seconds(86400 * 365));
  entry.fields.clear();
  EXPECT_NE(FormatJSONLine(entry).find("\"ts\":\"1971-01-01T00:00:00Z\""), std::string::npos);
}

}  // namespace
}  // namespace ambrel::logging
