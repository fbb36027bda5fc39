/*
 * Covers the stats layer from tag keys and tag maps through measures to recording. Measures live
 * in a registry that lasts for the whole process, so their names carry a prefix of their own and
 * the checks do not count on an otherwise empty registry. Sinks are installed for a scope, which
 * keeps one test's sink out of the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/stats/measure.h"
#include "platform/stats/record.h"
#include "platform/stats/tag.h"
#include "platform/stats/testing/sink.h"

namespace ambrel::stats {
namespace {

TagKey MustKey(std::string name) {
  auto [key, err] = NewTagKey(std::move(name));
  EXPECT_FALSE(err);
  return key;
}

TEST(TagKeyTest, Names) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The lengths sit on both sides of the limit: 255 characters pass, 256 do not. Empty names,
  // control characters and bytes outside ASCII are refused too.
  const Case cases[] = {
      {"receiver", true},   {std::string(255, 'k'), true},
      {"", false},          {std::string(256, 'k'), false},
      {"tab\there", false}, {"caf\xc3\xa9", false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto [key, err] = NewTagKey(tc.name);
    EXPECT_EQ(key.Valid(), tc.valid);
    EXPECT_EQ(static_cast<bool>(err), !tc.valid);
    if (!tc.valid) {
      // Searching backwards from position 0 can match only there, so this tests for a prefix.
      EXPECT_EQ(err.message().rfind("invalid tag key name: \"", 0), 0u);
    }
  }
}

TEST(TagsTest, UpsertsMakeChildContexts) {
  const TagKey receiver = MustKey("receiver"), scraper = MustKey("scraper");
  // Scraper goes in before receiver on purpose: the sorted result below then cannot come from
  // insertion order.
  const Mutator first[] = {Upsert(scraper, "s1", Propagation::kNone), Upsert(receiver, "r")};
  auto [ctx1, err1] = New(Background(), first);
  ASSERT_FALSE(err1);
  const Mutator second[] = {Upsert(scraper, "s2", Propagation::kNone)};
  auto [ctx2, err2] = New(ctx1, second);
  ASSERT_FALSE(err2);

  TagMap m1 = FromContext(ctx1), m2 = FromContext(ctx2);
  ASSERT_EQ(m2.Tags().size(), 2u);
  EXPECT_EQ(m2.Tags()[0], (Tag{receiver, "r", Propagation::kUnlimited})) << "ordered by key";
  EXPECT_EQ(m2.Tags()[1], (Tag{scraper, "s2", Propagation::kNone})) << "the upsert replaced";
  EXPECT_EQ(m1.Value(scraper), "s1") << "the parent keeps its tags";
  EXPECT_EQ(m1.Value(MustKey("other")), std::nullopt);
  EXPECT_TRUE(FromContext(Background()).empty());
}

TEST(TagsTest, RefusedChangesLeaveTheContext) {
  const TagKey key = MustKey("receiver");
  const Mutator base[] = {Upsert(key, "kept")};
  Context ctx = New(Background(), base).value;
  // One character too many, a control character, and DEL, which lies just past the printable ASCII
  // range.
  const std::string refused[] = {std::string(256, 'v'), "line\nbreak", "\x7f"};
  for (const std::string& value : refused) {
    // The valid change comes first, so a New that applied changes until one failed would leave
    // "transport" in the returned context and fail the comparison below.
    const Mutator changes[] = {Upsert(MustKey("transport"), "t"), Upsert(key, value)};
    auto [got, err] = New(ctx, changes);
    EXPECT_TRUE(err);
    EXPECT_EQ(FromContext(got), FromContext(ctx));
  }
  const Mutator bad_key[] = {Upsert(TagKey(), "v")};
  EXPECT_EQ(New(ctx, bad_key).err.message(), "invalid tag key");
  const Mutator longest[] = {Upsert(key, std::string(255, 'v'))};
  EXPECT_FALSE(New(ctx, longest).err);
}

TEST(MeasureTest, RegisteredOnceByName) {
  Int64Measure a = Int64("stats_test/a", "first text", "1");
  // Different texts under a known name are ignored: the handle is the first one, still with "first
  // text" and "1".
  Int64Measure again = Int64("stats_test/a", "other text", "By");
  Int64Measure b = Int64("stats_test/b", "", "ms");
  EXPECT_EQ(a, again);
  EXPECT_NE(a, b);
  EXPECT_EQ(again.Description(), "first text");
  EXPECT_EQ(again.Unit(), "1");
  EXPECT_EQ(Int64Measure().Name(), "");

  std::vector<Int64Measure> all = RegisteredMeasures();
  // Gives the index in the list, or its size for a measure that is absent. Only relative positions
  // are compared, since other tests in the process register measures as well.
  auto pos = [&](Int64Measure m) { return std::find(all.begin(), all.end(), m) - all.begin(); };
  EXPECT_LT(pos(a), pos(b));
  EXPECT_EQ(std::count(all.begin(), all.end(), a), 1);
}

TEST(RecordTest, GoesToTheInstalledSinkWithTheContextsTags) {
  const Int64Measure accepted = Int64("stats_test/accepted", "", "1");
  const Int64Measure refused = Int64("stats_test/refused", "", "1");
  const TagKey key = MustKey("receiver");
  const Mutator changes[] = {Upsert(key, "postgresql", Propagation::kNone)};
  Context ctx = New(Background(), changes).value;

  Record(ctx, {accepted.M(1)});  // no sink: dropped
  auto outer = std::make_shared<testing::TestSink>();
  testing::ScopedSink install_outer(outer);
  {
    auto sink = std::make_shared<testing::TestSink>();
    testing::ScopedSink install(sink);
    // The default handle in the middle forces the filtering path. It must vanish without splitting
    // the call, while the value 0 of a valid measure has to stay: with the next call that makes
    // three rows, 32, 0 and 7.
    Record(ctx, {accepted.M(32), Int64Measure().M(5), refused.M(0)});
    Record(Background(), {refused.M(7)});
    std::vector<testing::Row> rows = sink->Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].measure, "stats_test/accepted");
    EXPECT_EQ(rows[0].value, 32);
    EXPECT_EQ(rows[0].tags.Value(key), "postgresql");
    EXPECT_EQ(rows[1].measure, "stats_test/refused");
    EXPECT_EQ(rows[1].call, rows[0].call) << "one call, one tag map";
    EXPECT_TRUE(rows[2].tags.empty());
    // Calls are numbered from 0 per sink, so the second Record has number 1.
    EXPECT_EQ(rows[2].call, 1u);
  }
  Record(ctx, {accepted.M(2)});
  // A single row shows that the outer sink got neither the value recorded before it was installed
  // nor those the inner sink took.
  ASSERT_EQ(outer->Rows().size(), 1u) << "the sink before is back";
  EXPECT_EQ(outer->Rows()[0].value, 2);
}

}  // namespace
}  // namespace ambrel::stats
