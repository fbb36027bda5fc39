/*
 * Looks up a value as an index into the names and falls back to the type with the number.
 */
#include "platform/text/enumname.h"

#include "platform/text/numbers.h"

namespace ambrel::text {

std::optional<std::string_view> EnumName(std::span<const std::string_view> names, int64_t v) {
  // Negative values are refused first, so the unsigned comparison sees the true value.
  if (v < 0 || static_cast<uint64_t>(v) >= names.size()) return std::nullopt;
  return names[static_cast<size_t>(v)];
}

std::string EnumNameOrNumber(std::span<const std::string_view> names, int64_t v,
                             std::string_view type) {
  if (auto name = EnumName(names, v)) return std::string(*name);
  std::string out(type);
  out += '(';
  AppendInt(out, v);
  out += ')';
  return out;
}

}  // namespace ambrel::text
