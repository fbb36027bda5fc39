// Plain ("raw") forms of attribute values: dynamic values, keyed tables and
// lists of them, as AttributeMap::AsRaw gives them.
#ifndef AMBREL_MODEL_PDATA_RAW_H_
#define AMBREL_MODEL_PDATA_RAW_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/protort/slice.h"

namespace ambrel::pdata {

struct RawValue;

// A keyed table, iterated in increasing byte order of its keys.
using RawMap = std::map<std::string, RawValue, std::less<>>;
using RawList = std::vector<RawValue>;

// One dynamic value: null, a text, a signed integer, a float, a flag, a byte
// sequence (the attribute value's own storage), a table or a list. An integer
// and a float are different values even when they hold the same number.
struct RawValue {
  using Variant = std::variant<std::nullptr_t, std::string, int64_t, double, bool,
                               protort::Slice<uint8_t>, RawMap, RawList>;
  Variant value;

  RawValue() = default;
  template <class T>
  requires std::is_constructible_v<Variant, T&&> RawValue(T&& v)
      : value(std::forward<T>(v)) {}  // NOLINT: implicit, like the variant

  // Floats by IEEE comparison (NaN unequal to itself); byte sequences by
  // null-ness and contents.
  friend bool operator==(const RawValue& a, const RawValue& b) { return a.value == b.value; }
};

// gtest printing: the JSON text.
void PrintTo(const RawValue& v, std::ostream* os);

namespace internal {

// Appends the JSON text of a value, a table (members in increasing byte order
// of the keys) or a list: compact, HTML-safe escaping, byte sequences as
// standard base64 (null without storage). A NaN or an infinity anywhere gives
// false and appends nothing.
bool AppendRawJSON(std::string& out, const RawValue& v);

}  // namespace internal

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_RAW_H_
