/*
 * Checks which inputs the JSON validator accepts, where it says the first value ends, and the
 * exact text of its errors. Validate judges only the first value, while ValidateComplete also
 * refuses anything but whitespace after it. Most cases sit in tables of input and expected result.
 * Failures are tested by kind: no value at all, input that stops inside a value, a wrong
 * character, and nesting that is too deep.
 */
#include "platform/json/validate.h"

#include <gtest/gtest.h>

namespace ambrel::json {
namespace {

// The end is the offset just past the value, so leading whitespace counts and trailing whitespace
// does not: " true " ends at 5, not 6. ValidateComplete must accept the same inputs.
TEST(ValidateTest, Accepts) {
  struct Case {
    std::string_view in;
    size_t end;
  } cases[] = {
      {"null", 4},
      {" true ", 5},
      {"false", 5},
      {"0", 1},
      {"-0", 2},
      {"12.5e+3", 7},
      {"1E5", 3},
      {"-0.0e-0", 7},
      {R"("a\u00e9\n\"\\\/\b\f\r\t")", 25},
      {"\"\xff\xfe\"", 4},  // string bytes are not checked for UTF-8
      {"{}", 2},
      {"[]", 2},
      {" \t\r\n[ ]", 7},
      {R"({"a":[1,{"b":null}],"c":"x"})", 28},
      {"[1, 2 ,3]", 9},
      {"{ \"k\" : { } , \"l\" : [ [ ] ] }", 29},
  };
  for (const auto& c : cases) {
    auto [end, err] = Validate(c.in);
    EXPECT_FALSE(err) << c.in << ": " << err.message();
    EXPECT_EQ(end, c.end) << c.in;
    EXPECT_FALSE(ValidateComplete(c.in)) << c.in;
  }
}

// What follows the first value is not looked at.
TEST(ValidateTest, TrailingDataIgnored) {
  // No separator is needed for the first value to end: "123abc" ends at 3, and "01" at 1 because
  // no digit may follow a leading 0.
  struct Case {
    std::string_view in;
    size_t end;
  } cases[] = {
      {"1 2", 1},      {"{} x", 2}, {"{\"a\":1}{\"a\":2}", 7},
      {"truex", 4},    {"[1]]", 3}, {"\"a\"\"b\"", 3},
      {"123abc", 3},   {"01", 1},  // the value 0, then trailing data
      {"null\xff", 4},
  };
  for (const auto& c : cases) {
    auto [end, err] = Validate(c.in);
    EXPECT_FALSE(err) << c.in << ": " << err.message();
    EXPECT_EQ(end, c.end) << c.in;
  }
  // The position is that of the first byte after the value that is not whitespace, and a newline
  // restarts the column.
  EXPECT_EQ(ValidateComplete("1 2").message(),
            "syntax error at line 1, column 3: invalid character '2' after top-level value");
  EXPECT_EQ(ValidateComplete("{} \n x").message(),
            "syntax error at line 2, column 2: invalid character 'x' after top-level value");
}

TEST(ValidateTest, EndOfInput) {
  // Empty or blank input has its own error, so a caller can tell "no value begun" from "value cut
  // short".
  EXPECT_EQ(Validate("").err, ErrEOF());
  EXPECT_EQ(Validate(" \n\t\r").err, ErrEOF());
  EXPECT_EQ(ErrEOF().message(), "EOF");
  EXPECT_EQ(ValidateComplete("").message(), "EOF");
  // Each of these could still become valid with more bytes, so none is a syntax error. A bare "-"
  // or "1." belongs here because a digit must follow.
  for (std::string_view in : {"[",  "{",     "{\"a\"", "{\"a\":", "{\"a\":1",    "{\"a\":1,", "[1,",
                              "[1", "\"abc", "\"\\",   "\"\\u12", "tr",          "fals",      "n",
                              "-",  "1.",    "1e",     "1e+",     "[[[{\"x\":[", "  [ \n"}) {
    EXPECT_EQ(Validate(in).err, errors::ErrUnexpectedEOF()) << in;
  }
}

// The message depends on what was expected at that point: the brace in {"a":1,} fails for want of
// a key, the bracket in [1,] for want of a value.
TEST(ValidateTest, SyntaxErrors) {
  struct Case {
    std::string_view in;
    std::string_view message;
  } cases[] = {
      {"x", "line 1, column 1: invalid character 'x' at start of value, expected a value"},
      {"+1", "line 1, column 1: invalid character '+' at start of value, expected a value"},
      {".5", "line 1, column 1: invalid character '.' at start of value, expected a value"},
      {"NaN", "line 1, column 1: invalid character 'N' at start of value, expected a value"},
      {"'a'", "line 1, column 1: invalid character '\\'' at start of value, expected a value"},
      {"\xff", "line 1, column 1: invalid character '\\xff' at start of value, expected a value"},
      {"\xc3\xa9",
       "line 1, column 1: invalid character '\xc3\xa9' at start of value, expected a value"},
      {"[1,]", "line 1, column 4: invalid character ']' at start of value, expected a value"},
      {"[1 2]", "line 1, column 4: invalid character '2' after array element, expected ',' or ']'"},
      {"[1}", "line 1, column 3: invalid character '}' after array element, expected ',' or ']'"},
      {"[01]", "line 1, column 3: invalid character '1' after array element, expected ',' or ']'"},
      {"{a:1}",
       "line 1, column 2: invalid character 'a' at start of object, expected a string key or '}'"},
      {"{\"a\":1,}",
       "line 1, column 8: invalid character '}' after ',' in object, expected a string key"},
      {"{\"a\" 1}", "line 1, column 6: invalid character '1' after object key, expected ':'"},
      {"{\"a\":1 \"b\":2}",
       "line 1, column 8: invalid character '\"' after object member, expected ',' or '}'"},
      {"{\"a\":1]",
       "line 1, column 7: invalid character ']' after object member, expected ',' or '}'"},
      {"nul1", "line 1, column 4: invalid character '1' in literal null"},
      {"True", "line 1, column 1: invalid character 'T' at start of value, expected a value"},
      {"-x", "line 1, column 2: invalid character 'x' in number, expected a digit"},
      {"1.x", "line 1, column 3: invalid character 'x' after decimal point, expected a digit"},
      {"1e+x", "line 1, column 4: invalid character 'x' in exponent, expected a digit"},
      {"\"a\nb\"",
       "line 1, column 3: invalid character '\\n' in string (control characters must be escaped)"},
      {"\"\\q\"",
       "line 1, column 3: invalid character 'q' in escape sequence, expected one of \" \\ / b f n "
       "r t u"},
      {"\"\\u12g4\"",
       "line 1, column 6: invalid character 'g' in \\u escape, expected a hexadecimal digit"},
      {"\n  [1,\n   x]",
       "line 3, column 4: invalid character 'x' at start of value, expected a value"},
  };
  for (const auto& c : cases) {
    const Error err = Validate(c.in).err;
    EXPECT_EQ(err.message(), "syntax error at " + std::string(c.message)) << c.in;
    EXPECT_NE(errors::KindOf<SyntaxError>(err), nullptr) << c.in;
  }
  const Error err = Validate("[1 2]").err;
  // The offset counts from 0 and the column from 1, so the 2 in "[1 2]" has offset 3 but column 4.
  const auto* node = errors::KindOf<SyntaxError>(err);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->offset(), 3u);
}

// A syntax error anywhere in the first value wins over its structure: nothing
// is accepted before the whole value is checked.
TEST(ValidateTest, ErrorDeepInsideValue) {
  // The text "fals" ends at column 53, so the error points at the bracket in column 54, where the
  // missing letter would be.
  EXPECT_EQ(Validate(R"({"resourceMetrics":[{"resource":{},"x":[1,2,true,fals]}]})").err.message(),
            "syntax error at line 1, column 54: invalid character ']' in literal false");
}

// A depth of 2 with {"a": and } around 0 gives {"a":{"a":0}}. Objects need an inner value because
// a key cannot stand alone; the innermost array may be empty.
std::string Nested(std::string_view open, std::string_view close, int depth,
                   std::string_view inner = "") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST(ValidateTest, DepthLimit) {
  // Exactly kMaxDepth levels pass. With one more, the message points at the bracket that goes
  // over, number 10001, which is also its column.
  EXPECT_FALSE(Validate(Nested("[", "]", kMaxDepth)).err);
  EXPECT_FALSE(Validate(Nested("{\"a\":", "}", kMaxDepth, "0")).err);

  const std::string too_deep = Nested("[", "]", kMaxDepth + 1);
  EXPECT_EQ(
      Validate(too_deep).err.message(),
      "syntax error at line 1, column 10001: objects and arrays nested deeper than 10000 levels");
  EXPECT_NE(errors::KindOf<SyntaxError>(Validate(Nested("{\"a\":", "}", kMaxDepth + 1, "0")).err),
            nullptr);

  // Hostile depth fails cleanly, without recursion.
  const std::string hostile(4 << 20, '[');
  // These 4194304 brackets are never closed, so a syntax error shows that the limit stopped the
  // scan before the end of input was reached.
  EXPECT_NE(errors::KindOf<SyntaxError>(Validate(hostile).err), nullptr);
}

}  // namespace
}  // namespace ambrel::json
