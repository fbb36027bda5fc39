// The kinds of attribute values.
#ifndef AMBREL_ATTRIBUTE_TYPE_H_
#define AMBREL_ATTRIBUTE_TYPE_H_

#include <cstdint>
#include <string>

namespace ambrel::attribute {

// The kind of a `Value`. Any number can be held; only the nine below name a kind.
enum class Type : int64_t {};

inline constexpr Type INVALID{0};
inline constexpr Type BOOL{1};
inline constexpr Type INT64{2};
inline constexpr Type FLOAT64{3};
inline constexpr Type STRING{4};
inline constexpr Type BOOLSLICE{5};
inline constexpr Type INT64SLICE{6};
inline constexpr Type FLOAT64SLICE{7};
inline constexpr Type STRINGSLICE{8};

// The constant's name ("INT64"); any other value gives "Type(<n>)", n in
// signed decimal ("Type(9)", "Type(-1)").
std::string String(Type t);

}  // namespace ambrel::attribute

#endif  // AMBREL_ATTRIBUTE_TYPE_H_
