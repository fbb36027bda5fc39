// The text of a value of an enumeration whose names are indexed by value,
// from 0 on. Every enumeration of the project's own that has a text form
// names its values through these two.
#ifndef AMBREL_PLATFORM_TEXT_ENUMNAME_H_
#define AMBREL_PLATFORM_TEXT_ENUMNAME_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ambrel::text {

// names[v], or nothing when v indexes no name.
std::optional<std::string_view> EnumName(std::span<const std::string_view> names, int64_t v);

// names[v], or else `type` with v in signed decimal: "Type(9)".
std::string EnumNameOrNumber(std::span<const std::string_view> names, int64_t v,
                             std::string_view type);

}  // namespace ambrel::text

#endif  // AMBREL_PLATFORM_TEXT_ENUMNAME_H_
