/*
 * Exercises the reader on validated documents, then the string decoding on single tokens, and last
 * the aborts on misuse. Most reader tests go through a helper that validates first and cuts the
 * input at the returned end, as the reader requires. The death tests build a reader on raw text
 * instead, to break that rule on purpose.
 */
#include "platform/json/reader.h"

#include <gtest/gtest.h>

#include "platform/json/validate.h"

namespace ambrel::json {
namespace {

// Validates `in` and gives a reader over its first value.
Reader ReaderOver(std::string_view in) {
  // The reader keeps views into the argument, so the text behind it must outlive the returned
  // reader.
  auto [end, err] = Validate(in);
  EXPECT_FALSE(err) << err.message();
  return Reader(in.substr(0, end));
}

TEST(ReaderTest, WalksTokensWithRawBytes) {
  const std::string_view doc =
      R"( {"a" : 1.0, "b\u0041":[1e2, -0, "x\ty", true, false, null, {}], "c": {"d": []}} trailing)";
  Reader r = ReaderOver(doc);
  std::string_view key;
  ASSERT_EQ(r.Peek(), Kind::kObject);
  r.BeginObject();

  ASSERT_TRUE(r.NextKey(key));
  EXPECT_EQ(key, R"("a")");
  EXPECT_EQ(r.Peek(), Kind::kNumber);
  EXPECT_EQ(r.ReadNumber(), "1.0");

  ASSERT_TRUE(r.NextKey(key));
  EXPECT_EQ(key, R"("b\u0041")");
  // Keys come back undecoded, so a key written with escapes equals its plain spelling only after
  // decoding.
  EXPECT_EQ(Unescape(key), "bA");
  r.BeginArray();
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.ReadNumber(), "1e2");
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.ReadNumber(), "-0");
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.Peek(), Kind::kString);
  EXPECT_EQ(r.ReadString(), R"("x\ty")");
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.Peek(), Kind::kBool);
  EXPECT_TRUE(r.ReadBool());
  ASSERT_TRUE(r.NextElement());
  EXPECT_FALSE(r.ReadBool());
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.Peek(), Kind::kNull);
  r.ReadNull();
  ASSERT_TRUE(r.NextElement());
  r.BeginObject();
  // An empty object ends on the first call, which also consumes its closing brace; the next line
  // then closes the array around it.
  EXPECT_FALSE(r.NextKey(key));
  EXPECT_FALSE(r.NextElement());

  ASSERT_TRUE(r.NextKey(key));
  EXPECT_EQ(key, R"("c")");
  EXPECT_EQ(r.Skip(), R"({"d": []})");
  EXPECT_FALSE(r.NextKey(key));
  // The offset counts from the start of the input, leading space included, and stops right after
  // the outer closing brace.
  EXPECT_EQ(r.offset(), doc.find(" trailing"));
}

TEST(ReaderTest, SkipGivesWholeValues) {
  // The brackets and the escaped quote inside strings would upset the depth count if strings were
  // not skipped whole.
  Reader r = ReaderOver(R"([ {"a":"]}\"[", "b":[[1],{}]} , "s\"]" , 12.5e-3 ,true, null ])");
  r.BeginArray();
  std::vector<std::string_view> raws;
  while (r.NextElement()) raws.push_back(r.Skip());
  EXPECT_EQ(raws, (std::vector<std::string_view>{R"({"a":"]}\"[", "b":[[1],{}]})", R"("s\"]")",
                                                 "12.5e-3", "true", "null"}));
}

TEST(ReaderTest, SkipDeepValueIteratively) {
  std::string deep;
  // This is the deepest nesting the validator accepts; one more level would be refused before the
  // reader is reached.
  for (int i = 0; i < kMaxDepth; ++i) deep += "[";
  for (int i = 0; i < kMaxDepth; ++i) deep += "]";
  Reader r = ReaderOver(deep);
  EXPECT_EQ(r.Skip().size(), deep.size());
}

TEST(ReaderTest, Unescape) {
  struct Case {
    std::string_view raw;
    std::string_view want;
  } cases[] = {
      {R"("")", ""},
      {R"("plain")", "plain"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("caf\u00e9 \u20AC")", "caf\xc3\xa9 \xe2\x82\xac"},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},  // surrogate pair
      {R"("\ud83d")", "\xef\xbf\xbd"},            // lone high surrogate
      {R"("\ude00x")", "\xef\xbf\xbdx"},          // lone low surrogate
      {R"("\ud83d\u0041")",
       "\xef\xbf\xbd"
       "A"},  // high, then not a low one
      {R"("\ud83d\ud83d\ude00")", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
      {R"("\ud83dx")", "\xef\xbf\xbdx"},
      {"\"\xff\\n\"", "\xff\n"},  // raw bytes are copied
      {R"("a\u0000b")", std::string_view("a\0b", 3)},
  };
  // Each case runs through both overloads, so the allocating and the scratch form must agree.
  for (const auto& c : cases) {
    EXPECT_EQ(Unescape(c.raw), c.want) << c.raw;
    std::string scratch;
    EXPECT_EQ(Unescape(c.raw, scratch), c.want) << c.raw;
  }
}

TEST(ReaderTest, UnescapeWithoutEscapesPointsIntoInput) {
  const std::string_view raw = R"("resourceMetrics")";
  std::string scratch;
  const std::string_view text = Unescape(raw, scratch);
  EXPECT_EQ(text, "resourceMetrics");
  // The address just past the opening quote proves that no copy was made.
  EXPECT_EQ(text.data(), raw.data() + 1);
  EXPECT_TRUE(scratch.empty());
}

TEST(ReaderDeathTest, MisuseAborts) {
  EXPECT_DEATH(
      {
        Reader r("12");
        (void)r.ReadString();
      },
      "string expected");
  // The number runs to the end of the input, so the following call finds no byte to look at and
  // aborts.
  EXPECT_DEATH(
      {
        Reader r("[1");  // not validated: the reader stops at the end
        r.BeginArray();
        (void)r.NextElement();
        (void)r.ReadNumber();
        (void)r.NextElement();
      },
      "ended early");
  EXPECT_DEATH((void)Unescape("abc"), "not a string token");
}

}  // namespace
}  // namespace ambrel::json
