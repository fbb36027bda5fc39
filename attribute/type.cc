#include "attribute/type.h"

#include <array>
#include <string_view>

#include "platform/text/numbers.h"

namespace ambrel::attribute {

std::string String(Type t) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "INVALID", "BOOL",      "INT64",        "FLOAT64",      "STRING",
      "BOOLSLICE", "INT64SLICE", "FLOAT64SLICE", "STRINGSLICE"};
  const auto v = static_cast<int64_t>(t);
  if (v >= 0 && v < static_cast<int64_t>(kNames.size())) return std::string(kNames[v]);
  std::string out = "Type(";
  text::AppendInt(out, v);
  out += ')';
  return out;
}

}  // namespace ambrel::attribute
