/*
 * Pins down the exact bytes the JSON writer produces and the misuse it refuses. The two append
 * functions are tested alone from tables, then Writer is driven through whole documents, a failed
 * number and wrong call orders. Text is compared in full, so a change in escaping, number form or
 * comma placement shows up here.
 */
#include "platform/json/writer.h"

#include <gtest/gtest.h>

#include <limits>

namespace ambrel::json {
namespace {

TEST(WriterTest, AppendStringEscapes) {
  // Raw strings hold the expected text where it is plain ASCII. The NUL case gives its length
  // explicitly, because a view made from the bare literal would stop at the NUL and be empty.
  struct Case {
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"\"\\", R"("\"\\")"},
      {"\n\r\t", R"("\n\r\t")"},
      {"\b\f\x01\x1f", R"("\u0008\u000c\u0001\u001f")"},
      {std::string_view("\0", 1), R"("\u0000")"},
      {"<a href='x'>&amp;</a>", R"("\u003ca href='x'\u003e\u0026amp;\u003c/a\u003e")"},
      {"\x7f/", "\"\x7f/\""},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},  // a real U+FFFD is kept
      // Invalid UTF-8: each bad byte becomes \ufffd.
      {"a\xffz", R"("a\ufffdz")"},
      {"\xc3", R"("\ufffd")"},
      {"\xc0\xaf", R"("\ufffd\ufffd")"},                      // overlong
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},            // surrogate
      {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    std::string out;
    AppendString(out, c.in);
    EXPECT_EQ(out, c.want) << c.want;
  }
}

TEST(WriterTest, AppendNumber) {
  // The pairs 1e-6 and 1e-7, and 1e20 and 1e21, sit on both sides of the switch between positional
  // and exponent form. 1.2345678901234568e20 has 17 digits, so four zeros fill it up to the units
  // place.
  struct Case {
    double v;
    std::string_view want;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},
      {1e20, "100000000000000000000"},
      {1.2345678901234568e20, "123456789012345680000"},
      {1e21, "1e+21"},
      {1e23, "1e+23"},
      {-1.7976931348623157e308, "-1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(AppendNumber(out, c.v));
    EXPECT_EQ(out, c.want);
  }
  for (double v :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    // The "x" shows that a failed call leaves earlier text alone and adds nothing, not even the
    // minus sign of negative infinity.
    std::string out = "x";
    EXPECT_FALSE(AppendNumber(out, v));
    EXPECT_EQ(out, "x");
  }
}

TEST(WriterTest, Composes) {
  // Covers a comma after each kind of value, empty containers, an escaped key, and an unsigned
  // value too large for int64_t.
  Writer w;
  w.BeginObject()
      .Key("Type")
      .String("INT64SLICE")
      .Key("Value")
      .BeginArray()
      .Int(-1)
      .Uint(18446744073709551615u)
      .Double(0.5)
      .EndArray()
      .Key("<k>")
      .BeginObject()
      .EndObject()
      .Key("e")
      .BeginArray()
      .EndArray()
      .Key("f")
      .Bool(false)
      .Key("n")
      .Null()
      .Key("r")
      .Raw(R"({"x":1})")
      .EndObject();
  EXPECT_TRUE(w.ok());
  EXPECT_EQ(
      w.Take(),
      R"({"Type":"INT64SLICE","Value":[-1,18446744073709551615,0.5],"\u003ck\u003e":{},"e":[],)"
      R"("f":false,"n":null,"r":{"x":1}})");
  EXPECT_EQ(w.text(), "");
  // Take resets the state, so a second top-level value is allowed here where it would otherwise
  // fail the check.
  w.String("again");
  EXPECT_EQ(w.Take(), R"("again")");
}

TEST(WriterTest, NonFiniteDoubleFails) {
  Writer w;
  // The negative infinity comes after the NaN and must not replace its message, though both are
  // written as null.
  w.BeginArray()
      .Double(1)
      .Double(std::numeric_limits<double>::quiet_NaN())
      .Double(-std::numeric_limits<double>::infinity());
  w.EndArray();
  EXPECT_FALSE(w.ok());
  EXPECT_EQ(w.err().message(), "unsupported value: NaN");
  EXPECT_EQ(w.Take(), "[1,null,null]");
  EXPECT_FALSE(w.ok());  // the error outlives Take

  Writer inf;
  inf.Double(std::numeric_limits<double>::infinity());
  EXPECT_EQ(inf.err().message(), "unsupported value: +Inf");
}

// Each statement breaks one precondition and must end the process with the matching message. Key
// fails at top level because no object is open, EndArray because the innermost open bracket is a
// brace, and the second Int because a top-level value already exists.
TEST(WriterDeathTest, Misuse) {
  EXPECT_DEATH(Writer().Key("a"), "Key outside an object");
  EXPECT_DEATH(Writer().BeginObject().Int(1), "needs a Key");
  EXPECT_DEATH(Writer().BeginObject().EndArray(), "does not match");
  EXPECT_DEATH(Writer().BeginObject().Key("a").EndObject(), "Key has no value");
  EXPECT_DEATH(Writer().Int(1).Int(2), "only one top-level value");
  EXPECT_DEATH((void)Writer().BeginArray().Take(), "open containers");
}

}  // namespace
}  // namespace ambrel::json
