/*
 * Turns a kind into text through a name table whose order must follow the constants' numbers:
 * INT64 is 2, the third entry.
 */
#include "attribute/type.h"

#include <array>
#include <string_view>

#include "platform/text/enumname.h"

namespace ambrel::attribute {

std::string String(Type t) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "INVALID",   "BOOL",       "INT64",        "FLOAT64",    "STRING",
      "BOOLSLICE", "INT64SLICE", "FLOAT64SLICE", "STRINGSLICE"};
  return text::EnumNameOrNumber(kNames, static_cast<int64_t>(t), "Type");
}

}  // namespace ambrel::attribute
