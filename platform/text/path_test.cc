/*
 * Checks path cleaning and joining on text alone, with no files needed. The rows cover how ".."
 * acts at the root, at the start of a relative path and after a named element.
 */
#include "platform/text/path.h"

#include <gtest/gtest.h>

namespace ambrel::text {
namespace {

TEST(PathTest, Clean) {
  struct Case {
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"", "."},
      {".", "."},
      {"/", "/"},
      {"//", "/"},
      {"a/b/c", "a/b/c"},
      {"a//b///c/", "a/b/c"},
      {"./a/./b/.", "a/b"},
      {"a/b/../c", "a/c"},
      {"a/..", "."},
      {"a/../..", ".."},
      {"../a/..", ".."},
      {"../../x/../y", "../../y"},
      {"/../a", "/a"},
      {"/a/..", "/"},
      {"/a/b/../../..", "/"},
      {"testdata/../testdata/expected.json", "testdata/expected.json"},
      {"..a/b..", "..a/b.."},
  };
  for (const auto& c : cases) {
    // "..a" and "b.." must stay: only an element that is exactly ".." climbs.
    EXPECT_EQ(CleanPath(c.in), c.want) << c.in;
  }
}

TEST(PathTest, Join) {
  EXPECT_EQ(JoinPath({"testdata", "scraper", "expected.json"}), "testdata/scraper/expected.json");
  // The join gives "a/b//../c", and cleaning then removes "b" with the "..".
  EXPECT_EQ(JoinPath({"a", "", "b/", "../c"}), "a/c");
  EXPECT_EQ(JoinPath({"/", "a"}), "/a");
  // Joining nothing stays empty, unlike cleaning an empty path, which gives ".".
  EXPECT_EQ(JoinPath({"", ""}), "");
  EXPECT_EQ(JoinPath({}), "");
}

}  // namespace
}  // namespace ambrel::text
