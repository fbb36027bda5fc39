/*
 * Tests the trace state through its public operations. Tables of boundary cases and a randomized
 * comparison with regular expressions cover which keys and values are accepted. The remaining
 * tests cover member order, unchanged source states, the causes and messages of refusals, the
 * member limit and JSON escaping.
 */
#include "trace/tracestate.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace ambrel::trace {
namespace {

// Inserting into an empty state with a valid value leaves the key as the only possible cause of an
// error; the next helper does the same for values.
bool KeyAccepted(const std::string& key) { return !TraceState().Insert(key, "v").err; }
bool ValueAccepted(const std::string& value) { return !TraceState().Insert("k", value).err; }

TEST(TraceState, Keys) {
  // Lengths come in pairs around each limit: 256 and 257 characters for a plain key, 241 and 242
  // before the "@", 14 and 15 after it.
  const struct {
    std::string key;
    bool valid;
  } cases[] = {
      {"foo", true},
      {"a_b-c*d/e", true},
      {"1abc@sys", true},
      {"t@s", true},
      {"a" + std::string(255, 'z'), true},
      {std::string(241, 'a') + "@" + std::string(14, 'b'), true},
      {"Foo", false},
      {"1abc", false},
      {"a@", false},
      {"@a", false},
      {"t@1s", false},
      {"t@Sys", false},
      {"a@b@c", false},
      {"", false},
      {"a" + std::string(256, 'z'), false},
      {std::string(242, 'a') + "@b", false},
      {"a@" + std::string(15, 'b'), false},
      {"foo\n", false},
      {"fo o", false},
      {"foo=", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyAccepted(c.key), c.valid) << c.key;
  }
}

TEST(TraceState, Values) {
  const struct {
    std::string value;
    bool valid;
  } cases[] = {
      {"a b", true},
      {" a", true},
      {"!~\"\\<>&", true},
      {std::string(256, 'v'), true},
      {"", false},
      {"a ", false},
      {" ", false},
      {"a,b", false},
      {"a=b", false},
      {std::string(257, 'v'), false},
      {"a\x7f", false},
      {"a\tb", false},
      {"caf\xc3\xa9", false},
      {"v\n", false},
  };
  // The single space fails because it is also the last character. The accented text fails because
  // its last two bytes lie outside printable ASCII, whether char is signed or not.
  for (const auto& c : cases) {
    EXPECT_EQ(ValueAccepted(c.value), c.valid) << c.value;
  }
}

// The hand-written matcher accepts exactly what the patterns of the key and
// value forms accept.
TEST(TraceState, MatcherAgreesWithThePatterns) {
  const std::string key_char = R"([_0-9a-z\-\*\/])";
  const std::regex key_re("^(([a-z]" + key_char + "{0,255})|([a-z0-9]" + key_char +
                          "{0,240}@[a-z]" + key_char + "{0,13}))$");
  // The ranges leave out 0x2c (",") and 0x3d ("="). The last class starts at 0x21 instead of 0x20,
  // which bars a trailing space, and 255 + 1 gives the limit of 256.
  const std::regex value_re(
      R"(^([\x20-\x2b\x2d-\x3c\x3e-\x7e]{0,255}[\x21-\x2b\x2d-\x3c\x3e-\x7e])$)");

  // The fixed seed makes a failure repeatable with the same build.
  std::mt19937 rng(20240607);
  // The distribution includes both ends, hence n - 1; n must not be 0, or the bound wraps around.
  auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const std::vector<size_t> lengths = {0,   1,   2,   3,   13,  14,  15,  16, 240, 241,
                                       242, 243, 254, 255, 256, 257, 258, 5,  8,   20};
  auto random_text = [&](std::string_view common, std::string_view rare, size_t len) {
    std::string s;
    for (size_t i = 0; i < len; ++i) {
      // About one character in twenty comes from the rare set, which for keys includes a stray "@"
      // and characters no key may hold.
      s += pick(20) == 0 ? rare[pick(rare.size())] : common[pick(common.size())];
    }
    return s;
  };

  for (int i = 0; i < 3000; ++i) {
    std::string key = random_text("abz09_-*/", "A@Z .=\n\x7f\x80~", lengths[pick(lengths.size())]);
    if (pick(2) == 0 && !key.empty()) {
      // A tenant form, with the "@" at a boundary or anywhere.
      const std::vector<size_t> at = {1, 2, 240, 241, 242, pick(key.size())};
      // Clamping keeps the index inside short keys: with 3 characters and a drawn 240, the "@"
      // lands on index 2 and leaves the system name empty.
      key[std::min(at[pick(at.size())], key.size() - 1)] = '@';
    }
    // regex_match must consume the whole text, so a final line break is refused on both sides.
    ASSERT_EQ(KeyAccepted(key), std::regex_match(key, key_re)) << key;

    const std::string value =
        random_text("a ~!+-<>", ",=\x1f\x7f\x80\n\t\"\\", lengths[pick(lengths.size())]);
    ASSERT_EQ(ValueAccepted(value), std::regex_match(value, value_re)) << value;
  }
}

TEST(TraceState, InsertGetDelete) {
  auto [a, err0] = TraceState().Insert("a", "0");
  ASSERT_FALSE(err0);
  auto [ba, err1] = a.Insert("b", "2");
  ASSERT_FALSE(err1);
  EXPECT_EQ(ba.String(), "b=2,a=0");

  // Inserting an existing key replaces its value and also moves it from last place to first.
  auto [ab, err2] = ba.Insert("a", "1");
  ASSERT_FALSE(err2);
  EXPECT_EQ(ab.String(), "a=1,b=2");
  EXPECT_EQ(ab.Get("a"), "1");
  EXPECT_EQ(ab.Get("c"), "");
  EXPECT_EQ(ab.Len(), 2);
  EXPECT_EQ(ba.String(), "b=2,a=0");  // the state inserted into is unchanged

  EXPECT_EQ(ab.Delete("c").String(), "a=1,b=2");
  EXPECT_EQ(ab.Delete("a").String(), "b=2");
  EXPECT_EQ(ab.Delete("a").Delete("b").String(), "");
  EXPECT_EQ(ab.String(), "a=1,b=2");
  EXPECT_EQ(TraceState().String(), "");
  EXPECT_EQ(TraceState().Len(), 0);
}

TEST(TraceState, InsertRefusalsKeepTheStateAndWrapTheirCause) {
  auto [s, err] = TraceState().Insert("a", "1");
  ASSERT_FALSE(err);

  auto [k, key_err] = s.Insert("Foo", "1");
  EXPECT_EQ(key_err.message(), "invalid tracestate key: Foo");
  EXPECT_TRUE(errors::Is(key_err, errInvalidKey()));
  EXPECT_EQ(k.String(), "a=1");

  auto [v, value_err] = s.Insert("b", "x,y");
  EXPECT_EQ(value_err.message(), "invalid tracestate value: x,y");
  EXPECT_TRUE(errors::Is(value_err, errInvalidValue()));
  EXPECT_EQ(v.String(), "a=1");
}

TEST(TraceState, AtMost32Members) {
  TraceState full;
  // Each insert goes to the front, so the full state runs from k31 down to k0, with k0 last.
  for (int i = 0; i < TraceState::maxListMembers; ++i) {
    auto [next, err] = full.Insert("k" + std::to_string(i), std::to_string(i));
    ASSERT_FALSE(err) << i;
    full = next;
  }
  ASSERT_EQ(full.Len(), 32);

  // A 33rd distinct key is refused, and the state handed back still has its 32 members.
  auto [refused, err] = full.Insert("new", "x");
  EXPECT_EQ(err.message(), "failed to insert: too many list-members in tracestate");
  EXPECT_TRUE(errors::Is(err, errMemberNumber()));
  EXPECT_EQ(refused.String(), full.String());

  // A new value for a key it has moves that member first.
  auto [moved, ok] = full.Insert("k0", "again");
  ASSERT_FALSE(ok);
  EXPECT_EQ(moved.Len(), 32);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(moved.String().rfind("k0=again,k31=31,k30=30,", 0), 0u) << moved.String();
  // Only the old member could give this text, so its absence shows that the old value is gone.
  EXPECT_EQ(moved.String().find("k0=0"), std::string::npos);
}

TEST(TraceState, MarshalJSONEscapes) {
  auto [s, err] = TraceState().Insert("k", "<\"\\&>");
  ASSERT_FALSE(err);
  EXPECT_EQ(s.MarshalJSON(), R"("k=\u003c\"\\\u0026\u003e")");
  EXPECT_EQ(TraceState().MarshalJSON(), R"("")");
}

}  // namespace
}  // namespace ambrel::trace
