// The text of the data model's own enumerations: a name per value from 0 on,
// the empty text for any other value.
#ifndef AMBREL_MODEL_PDATA_INTERNAL_NAMES_H_
#define AMBREL_MODEL_PDATA_INTERNAL_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ambrel::pdata::internal {

template <size_t N>
std::string NameOf(const std::string_view (&names)[N], int32_t v) {
  if (v < 0 || static_cast<size_t>(v) >= N) return "";
  return std::string(names[v]);
}

}  // namespace ambrel::pdata::internal

#endif  // AMBREL_MODEL_PDATA_INTERNAL_NAMES_H_
