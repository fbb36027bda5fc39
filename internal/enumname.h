// The text of a value of an open enumeration: its constant's name, or the
// type's name with the number, for values that name no constant.
#ifndef AMBREL_INTERNAL_ENUMNAME_H_
#define AMBREL_INTERNAL_ENUMNAME_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/text/numbers.h"

namespace ambrel::internal {

// names[v] when v indexes `names`, else "<type>(<v>)" with v in signed decimal.
inline std::string EnumName(std::span<const std::string_view> names, int64_t v,
                            std::string_view type) {
  if (v >= 0 && static_cast<uint64_t>(v) < names.size()) return std::string(names[v]);
  std::string out(type);
  out += '(';
  text::AppendInt(out, v);
  out += ')';
  return out;
}

}  // namespace ambrel::internal

#endif  // AMBREL_INTERNAL_ENUMNAME_H_
