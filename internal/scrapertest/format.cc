/*
 * Turns attribute values into message text by appending to one string that the caller owns. A
 * visitor picks the branch for the value's type, and lists and tables call back into it for their
 * elements, so nested values are written by recursion. Texts go in unquoted, so the text 1 and the
 * integer 1 read alike.
 */
#include "internal/scrapertest/format.h"

#include <cstdint>
#include <type_traits>
#include <variant>

#include "platform/text/floats.h"
#include "platform/text/numbers.h"

namespace ambrel::scrapertest {

namespace {

// Does no sorting itself: the ascending keys come from the order in which the table iterates.
void AppendMap(std::string& out, const pdata::RawMap& m) {
  out += "map[";
  bool first = true;
  for (const auto& [key, value] : m) {
    // The blank goes before every entry but the first, so an empty table gives "map[]".
    if (!first) out += ' ';
    first = false;
    out += key;
    out += ':';
    AppendValue(out, value);
  }
  out += ']';
}

// "[e1 e2 ...]" with each element written by `append`.
template <class Range, class F>
void AppendList(std::string& out, const Range& elements, F&& append) {
  out += '[';
  bool first = true;
  for (const auto& e : elements) {
    if (!first) out += ' ';
    first = false;
    append(e);
  }
  out += ']';
}

}  // namespace

void AppendValue(std::string& out, const pdata::RawValue& v) {
  std::visit(
      [&out](const auto& x) {
        using T = std::remove_cvref_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          out += "<nil>";
        } else if constexpr (std::is_same_v<T, std::string>) {
          out += x;
        } else if constexpr (std::is_same_v<T, int64_t>) {
          text::AppendInt(out, x);
        } else if constexpr (std::is_same_v<T, double>) {
          // Precision -1 asks for the fewest digits that read back as the same number.
          text::AppendFloat(out, x, 'g', -1);
        } else if constexpr (std::is_same_v<T, bool>) {
          out += x ? "true" : "false";
        } else if constexpr (std::is_same_v<T, protort::Slice<uint8_t>>) {
          AppendList(out, x, [&out](uint8_t b) { text::AppendUint(out, b); });
        } else if constexpr (std::is_same_v<T, pdata::RawMap>) {
          AppendMap(out, x);
        } else {
          // Stops the build if the value gains a type that has no branch here.
          static_assert(std::is_same_v<T, pdata::RawList>);
          AppendList(out, x, [&out](const pdata::RawValue& e) { AppendValue(out, e); });
        }
      },
      v.value);
}

std::string FormatAttributes(const pdata::RawMap& attrs) {
  std::string out;
  AppendMap(out, attrs);
  return out;
}

}  // namespace ambrel::scrapertest
