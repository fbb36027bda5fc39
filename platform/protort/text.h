// The compact one-line text form of a record.
//
// Fields are written in declaration order as `name: value` entries separated
// by single blanks; records as `name { ... }`; list elements as one entry
// each. A plain field is written only when it is not zero; a set one-of
// member always, also with a zero value. Texts and bytes are quoted as
// text::Quote does, enumeration values by name (or number), floats in their
// shortest round-trip form ("+Inf", "NaN"). A null reference is written as
// `name: <nil>`, a null record as `<nil>`. Records nested deeper than
// kMaxTextDepth are cut to `name { ... }`, so no input can exhaust the stack.
//
//   key: "k" value { string_value: "v" }
#ifndef AMBREL_PLATFORM_PROTORT_TEXT_H_
#define AMBREL_PLATFORM_PROTORT_TEXT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/protort/fields.h"
#include "platform/protort/walk.h"

namespace ambrel::protort {

inline constexpr int kMaxTextDepth = 1000;

// Accumulates the text; the typed walk below calls it.
class TextWriter {
 public:
  void Bool(std::string_view name, bool v);
  void Int(std::string_view name, int64_t v);
  void Uint(std::string_view name, uint64_t v);
  void Double(std::string_view name, double v);
  void Float(std::string_view name, float v);
  void Text(std::string_view name, std::string_view v);
  void Bytes(std::string_view name, std::span<const uint8_t> v);
  void Word(std::string_view name, std::string_view v);  // unquoted: enumeration names
  void Nil(std::string_view name);

  // Starts `name {`; false (and the whole entry written as `name { ... }`)
  // when the nesting limit is reached.
  bool Open(std::string_view name);
  void Close();

  std::string Take() { return std::move(out_); }

 private:
  void Entry(std::string_view name);

  std::string out_;
  int depth_ = 0;
};

template <Record R>
void WriteText(TextWriter& w, const R& r);

namespace internal {

template <class T>
void WriteNumber(TextWriter& w, std::string_view name, T v) {
  if constexpr (std::is_same_v<T, bool>) {
    w.Bool(name, v);
  } else if constexpr (std::is_same_v<T, double>) {
    w.Double(name, v);
  } else if constexpr (std::is_same_v<T, float>) {
    w.Float(name, v);
  } else if constexpr (std::is_signed_v<T>) {
    w.Int(name, v);
  } else {
    w.Uint(name, v);
  }
}

template <class T>
void WriteValue(TextWriter& w, std::string_view name, const T& v) {
  if constexpr (Record<T>) {
    if (w.Open(name)) {
      WriteText(w, v);
      w.Close();
    }
  } else if constexpr (IsUniquePtr<T>::value) {
    if (v) {
      WriteValue(w, name, *v);
    } else {
      w.Nil(name);
    }
  } else if constexpr (IsVector<T>::value) {
    for (const auto& e : v) WriteValue(w, name, e);
  } else if constexpr (std::is_same_v<T, Slice<uint8_t>>) {
    w.Bytes(name, v.view());
  } else if constexpr (IsSlice<T>::value) {
    for (const auto& e : v) WriteNumber(w, name, e);
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.Text(name, v);
  } else if constexpr (IdentifierValue<T>) {
    const auto bytes = v.Bytes();
    w.Bytes(name, bytes);
  } else if constexpr (std::is_enum_v<T>) {
    w.Word(name, EnumString(ProtoEnumInfo(v), static_cast<int32_t>(v)));
  } else {
    WriteNumber(w, name, v);
  }
}

}  // namespace internal

// Appends the entries of `r`'s fields to `w`.
template <Record R>
void WriteText(TextWriter& w, const R& r) {
  ForEachEntry<R>([&](auto e) {
    constexpr const auto& def = e.kDef;
    if constexpr (kIsOneof<decltype(def)>) {
      VisitSetMember(e, r.*def.member,
                     [&](auto m, const auto& v) { internal::WriteValue(w, m.kDef.info.name, v); });
    } else {
      const auto& v = r.*def.member;
      if (!internal::ValueIsZero(v)) internal::WriteValue(w, def.info.name, v);
    }
  });
}

template <Record R>
std::string TextString(const R& r) {
  TextWriter w;
  WriteText(w, r);
  return w.Take();
}

template <Record R>
std::string TextString(const R* r) {
  return r ? TextString(*r) : std::string("<nil>");
}

}  // namespace ambrel::protort

#endif  // AMBREL_PLATFORM_PROTORT_TEXT_H_
