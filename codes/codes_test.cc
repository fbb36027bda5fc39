/*
 * Checks the text and JSON forms of span status codes in both directions. The first test takes
 * values with and without a name through String and MarshalJSON and feeds each text that was
 * written back to UnmarshalJSON. The second parses one input per row into a code preset to Ok, so
 * a refused input must leave 2 behind. The last covers a null target and malformed JSON, where the
 * error does not come from the code lookup.
 */
#include "codes/codes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/json/validate.h"

namespace ambrel::codes {
namespace {

TEST(Code, StringAndMarshalJSON) {
  const struct {
    uint32_t code;
    const char* name;
    const char* json;  // null: MarshalJSON fails
  } cases[] = {
      {0, "Unset", R"("Unset")"}, {1, "Error", R"("Error")"}, {2, "Ok", R"("Ok")"},
      {3, "", nullptr},           {7, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const Code code{c.code};
    EXPECT_EQ(String(code), c.name);
    auto [json, err] = MarshalJSON(&code);
    // 3 is the first value past the name table, so 3 and 7 both take this branch, with the number
    // in decimal in the message.
    if (c.json == nullptr) {
      EXPECT_EQ(err.message(), "invalid code: " + std::to_string(c.code));
      EXPECT_EQ(json, "");
    } else {
      EXPECT_FALSE(err);
      EXPECT_EQ(json, c.json);
      // What MarshalJSON writes reads back.
      Code back{9};
      // The target starts at 9, which is no code, so the comparison below holds only if the call
      // stored a value.
      EXPECT_FALSE(UnmarshalJSON(&back, json));
      EXPECT_EQ(back, code);
    }
  }
  auto [json, err] = MarshalJSON(nullptr);
  EXPECT_FALSE(err);
  EXPECT_EQ(json, "null");
}

TEST(Code, UnmarshalJSON) {
  const struct {
    std::string input;
    uint32_t want;    // the code afterwards; it starts at 2 (Ok)
    const char* err;  // null: success
  } cases[] = {
      {"null", 2, nullptr},
      {R"("Unset")", 0, nullptr},
      {R"("Error")", 1, nullptr},
      {"1", 1, nullptr},
      {"0", 0, nullptr},
      {R"("error")", 2, R"(invalid code: "\"error\"")"},
      {R"( "Error")", 2, R"(invalid code: " \"Error\"")"},
      {R"("Error" )", 2, R"(invalid code: "\"Error\" ")"},
      {R"("\u0045rror")", 2, R"(invalid code: "\"\\u0045rror\"")"},
      {"1.0", 2, R"(invalid code: "1.0")"},
      {"-1", 2, R"(invalid code: "-1")"},
      {"1e0", 2, R"(invalid code: "1e0")"},
      {" 1", 2, R"(invalid code: " 1")"},
      {"4294967296", 2, R"(invalid code: "4294967296")"},
      {"3", 2, R"(invalid code: "3")"},
      {"4294967295", 2, R"(invalid code: "4294967295")"},
      {"true", 2, R"(invalid code: "true")"},
      {"{}", 2, R"(invalid code: "{}")"},
      {"[1]", 2, R"(invalid code: "[1]")"},
      {" null", 2, R"(invalid code: " null")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Code code = Ok;
    // 4294967296 no longer fits 32 bits and fails while being parsed, whereas 4294967295 parses
    // and is then refused for not being below 3; both give the same message.
    const ::ambrel::Error err = UnmarshalJSON(&code, c.input);
    EXPECT_EQ(code, Code{c.want});
    if (c.err == nullptr) {
      EXPECT_FALSE(err) << err.message();
    } else {
      EXPECT_EQ(err.message(), c.err);
    }
  }
}

TEST(Code, UnmarshalJSONRefusals) {
  // The text "null" is tested before the pointer, so a null target succeeds here but fails for
  // "1".
  EXPECT_FALSE(UnmarshalJSON(nullptr, "null"));
  EXPECT_EQ(UnmarshalJSON(nullptr, "1").message(), "nil receiver passed to UnmarshalJSON");

  Code code = Error;
  EXPECT_EQ(UnmarshalJSON(&code, ""), json::ErrEOF());
  EXPECT_EQ(UnmarshalJSON(&code, "\"Ok"), errors::ErrUnexpectedEOF());
  EXPECT_NE(errors::KindOf<json::SyntaxError>(UnmarshalJSON(&code, "1 2")), nullptr);
  EXPECT_NE(errors::KindOf<json::SyntaxError>(UnmarshalJSON(&code, "\"\n\"")), nullptr);
  // Nesting far beyond any sane input is refused, not recursed into.
  EXPECT_NE(errors::KindOf<json::SyntaxError>(UnmarshalJSON(&code, std::string(1000000, '['))),
            nullptr);
  // Validation returns before anything is stored, so the code still has its starting value after
  // all these failures.
  EXPECT_EQ(code, Error);
}

}  // namespace
}  // namespace ambrel::codes
