#include "codes/codes.h"

#include <array>

#include "platform/json/reader.h"
#include "platform/json/validate.h"
#include "platform/text/numbers.h"
#include "platform/text/quote.h"

namespace ambrel::codes {

namespace {

// Every value from maxCode on is not a code.
constexpr uint32_t maxCode = 3;

// Code to name, and the JSON text of each name (quotes included) to code: the
// same rows, so the two tables cannot disagree.
constexpr std::array<std::string_view, maxCode> codeToStr = {"Unset", "Error", "Ok"};
constexpr std::array<std::string_view, maxCode> strToCode = {R"("Unset")", R"("Error")", R"("Ok")"};

::ambrel::Error InvalidCode(std::string_view raw) {
  std::string msg = "invalid code: ";
  text::AppendQuoted(msg, raw);
  return errors::New(std::move(msg));
}

}  // namespace

std::string String(Code c) {
  const auto v = static_cast<uint32_t>(c);
  return v < maxCode ? std::string(codeToStr[v]) : std::string();
}

Result<std::string> MarshalJSON(const Code* c) {
  if (c == nullptr) return std::string("null");
  const auto v = static_cast<uint32_t>(*c);
  if (v >= maxCode) return errors::New("invalid code: " + text::FormatUint(v));
  return std::string(strToCode[v]);
}

::ambrel::Error UnmarshalJSON(Code* c, std::string_view data) {
  if (data == "null") return {};
  if (c == nullptr) return errors::New("nil receiver passed to UnmarshalJSON");
  if (::ambrel::Error err = json::ValidateComplete(data)) return err;

  switch (json::Reader(data).Peek()) {
    case json::Kind::kString:
      // Looked up as written: white space around the value or an escape inside
      // it does not match.
      for (uint32_t v = 0; v < maxCode; ++v) {
        if (data == strToCode[v]) {
          *c = Code{v};
          return {};
        }
      }
      return InvalidCode(data);
    case json::Kind::kNumber: {
      auto [v, err] = text::ParseUint(data, 32);
      if (err || v >= maxCode) return InvalidCode(data);
      *c = Code{static_cast<uint32_t>(v)};
      return {};
    }
    default:
      return InvalidCode(data);
  }
}

}  // namespace ambrel::codes
