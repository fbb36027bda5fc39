/*
 * Checks the level names in both directions and what the two storing functions leave in their
 * target when parsing fails. The second test carries one variable through a series of calls, so
 * each expectation depends on the steps before it.
 */
#include "config/configtelemetry/level.h"

#include <gtest/gtest.h>

namespace ambrel::configtelemetry {
namespace {

TEST(LevelTest, ParseAndText) {
  struct Case {
    std::string_view text;
    Level want;
    std::string err;
  };
  const Case cases[] = {
      {"none", LevelNone, ""},
      {"BASIC", LevelBasic, ""},
      {"Normal", LevelNormal, ""},
      {"deTailed", LevelDetailed, ""},
      {"Verbose", LevelNone, "unknown metrics level \"verbose\""},
      {"", LevelNone, "unknown metrics level \"\""},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.text);
    auto [level, err] = parseLevel(tc.text);
    EXPECT_EQ(level, tc.want);
    // Rows that should succeed hold an empty text, which relies on an empty error giving an empty
    // message.
    EXPECT_EQ(err.message(), tc.err);
  }
  EXPECT_EQ(String(LevelNone), "none");
  EXPECT_EQ(String(LevelDetailed), "detailed");
  // No table row has the value 7, so the search runs out.
  EXPECT_EQ(String(Level{7}), "unknown");
}

TEST(LevelTest, SetKeepsOldLevelOnErrorUnmarshalTextDoesNot) {
  Level level = LevelDetailed;
  EXPECT_TRUE(Set(level, "bogus"));
  EXPECT_EQ(level, LevelDetailed);
  EXPECT_FALSE(Set(level, "basic"));
  EXPECT_EQ(level, LevelBasic);

  EXPECT_EQ(UnmarshalText(&level, "bogus").message(), "unknown metrics level \"bogus\"");
  EXPECT_EQ(level, LevelNone);
  EXPECT_FALSE(UnmarshalText(&level, "NORMAL"));
  EXPECT_EQ(level, LevelNormal);
  EXPECT_EQ(UnmarshalText(nullptr, "basic").message(), "cannot unmarshal to a nil *Level");
}

}  // namespace
}  // namespace ambrel::configtelemetry
