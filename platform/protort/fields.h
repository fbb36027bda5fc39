// Typed field tables: the single description of a record's fields from which
// every generic operation (text form, equality, copy, merge, descriptor,
// registration, and the JSON and binary codecs) is compiled.
//
// A record R declares `static constexpr auto ProtoFields();` and defines it as
// a std::tuple with one entry per data member, in declaration order:
//
//   constexpr auto Sum::ProtoFields() {
//     using namespace protort::fields;
//     return std::tuple{
//         PointerList(&Sum::DataPoints, 1, "data_points", "dataPoints"),
//         Enum(&Sum::AggregationTemporality, 2, "aggregation_temporality",
//              "aggregationTemporality"),
//         Scalar<kBool>(&Sum::IsMonotonic, 3, "is_monotonic", "isMonotonic"),
//     };
//   }
//
// An entry is a FieldDef (one schema field held in one data member) or a
// OneofDef (the std::variant of a one-of, with a MemberDef per member). Every
// entry carries its FieldInfo, so the type-erased view (kFieldInfos<R>) is
// derived from the same table.
//
// Generic code walks a table in one way: ForEachEntry hands each entry to its
// callback as a constant (EntryAt), ForEachMember each member of a one-of
// (MemberAt), VisitSetMember the member that a one-of holds, and
// DispatchFieldNumber the field with a given number (for readers). Each
// record so gets code of its own, with constant member offsets. ForEachEntry
// and VisitSetMember also come in a form that carries a value through the
// callbacks' results, for the hot paths that compute one (sizes, positions).
#ifndef AMBREL_PLATFORM_PROTORT_FIELDS_H_
#define AMBREL_PLATFORM_PROTORT_FIELDS_H_

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/protort/schema.h"
#include "platform/protort/slice.h"

namespace ambrel::protort {

// A wire record: a type with a field table and a RecordInfo.
template <class T>
concept Record = requires {
  { T::ProtoInfo() } -> std::same_as<const RecordInfo&>;
};

// An identifier value held by value in a record (bytes with a custom type).
template <class T>
concept IdentifierValue = requires(const T& t) {
  { T::kCustomType } -> std::convertible_to<std::string_view>;
  { t.IsEmpty() } -> std::same_as<bool>;
  t.Bytes();
};

// A schema enumeration: an unscoped enum over int32_t whose namespace declares
// `const protort::EnumInfo& ProtoEnumInfo(E)`.
template <class E>
concept Enumeration =
    std::is_enum_v<E> && std::same_as<std::underlying_type_t<E>, int32_t> && requires {
  { ProtoEnumInfo(E{}) } -> std::same_as<const EnumInfo&>;
};

// One schema field held in the data member `member` of R.
template <class R, class T>
struct FieldDef {
  using RecordType = R;
  using ValueType = T;
  FieldInfo info;
  T R::*member;
};

// One member of a one-of: the single field `member` of the member struct Alt.
template <class Alt, class T>
struct MemberDef {
  using Alternative = Alt;
  using ValueType = T;
  FieldInfo info;
  T Alt::*member;
};

// A one-of held in the std::variant `member` of R: std::monostate, then one
// member struct per MemberDef, in order.
template <class R, class V, class... Ms>
struct OneofDef {
  using RecordType = R;
  using VariantType = V;
  std::string_view name;
  int32_t index;
  V R::*member;
  std::tuple<Ms...> members;
};

template <class D>
struct IsOneofDef : std::false_type {};
template <class R, class V, class... Ms>
struct IsOneofDef<OneofDef<R, V, Ms...>> : std::true_type {};
template <class D>
inline constexpr bool kIsOneof = IsOneofDef<std::remove_cvref_t<D>>::value;

template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};

namespace internal {

// The C++ type that holds one value of a scalar schema type.
template <Type K>
struct ScalarCpp;
template <>
struct ScalarCpp<Type::kDouble> {
  using type = double;
};
template <>
struct ScalarCpp<Type::kFloat> {
  using type = float;
};
template <>
struct ScalarCpp<Type::kInt64> {
  using type = int64_t;
};
template <>
struct ScalarCpp<Type::kSfixed64> {
  using type = int64_t;
};
template <>
struct ScalarCpp<Type::kSint64> {
  using type = int64_t;
};
template <>
struct ScalarCpp<Type::kUint64> {
  using type = uint64_t;
};
template <>
struct ScalarCpp<Type::kFixed64> {
  using type = uint64_t;
};
template <>
struct ScalarCpp<Type::kInt32> {
  using type = int32_t;
};
template <>
struct ScalarCpp<Type::kSfixed32> {
  using type = int32_t;
};
template <>
struct ScalarCpp<Type::kSint32> {
  using type = int32_t;
};
template <>
struct ScalarCpp<Type::kUint32> {
  using type = uint32_t;
};
template <>
struct ScalarCpp<Type::kFixed32> {
  using type = uint32_t;
};
template <>
struct ScalarCpp<Type::kBool> {
  using type = bool;
};
template <>
struct ScalarCpp<Type::kString> {
  using type = std::string;
};
template <>
struct ScalarCpp<Type::kBytes> {
  using type = Slice<uint8_t>;
};

template <Type K>
using ScalarCppT = typename ScalarCpp<K>::type;

constexpr bool IsNumberType(Type k) {
  return k != Type::kString && k != Type::kBytes && k != Type::kMessage && k != Type::kEnum;
}

constexpr FieldInfo Info(int32_t number, std::string_view name, std::string_view json_name,
                         Type type, Holding holding) {
  FieldInfo info;
  info.number = number;
  info.name = name;
  info.json_name = json_name;
  info.type = type;
  info.holding = holding;
  return info;
}

template <Record T>
constexpr FieldInfo RecordInfoOf(FieldInfo info) {
  info.record = &T::ProtoInfo;
  return info;
}

}  // namespace internal

// The builders of field tables. `using namespace protort::fields;` inside a
// ProtoFields() body brings them and the Type constants (kFixed64, ...) in.
// (A data member of the record with a builder's name would hide the builder
// there; write the builder qualified, `fields::Scalar`, in that case.)
namespace fields {

using enum Type;

// A number, flag, text or bytes field held as its plain value.
template <Type K, class R, class T>
constexpr FieldDef<R, T> Scalar(T R::*member, int32_t number, std::string_view name,
                                std::string_view json_name) {
  static_assert(std::is_same_v<T, internal::ScalarCppT<K>>,
                "C++ type does not fit the schema type");
  return {internal::Info(number, name, json_name, K, Holding::kSingular), member};
}

// An enumeration field, held as the enumeration type.
template <class R, Enumeration E>
constexpr FieldDef<R, E> Enum(E R::*member, int32_t number, std::string_view name,
                              std::string_view json_name) {
  FieldInfo info = internal::Info(number, name, json_name, Type::kEnum, Holding::kSingular);
  info.enumeration = +[]() -> const EnumInfo& { return ProtoEnumInfo(E{}); };
  return {info, member};
}

// A record embedded by value (non-nullable).
template <class R, Record T>
constexpr FieldDef<R, T> Embedded(T R::*member, int32_t number, std::string_view name,
                                  std::string_view json_name) {
  FieldInfo info = internal::Info(number, name, json_name, Type::kMessage, Holding::kEmbedded);
  info.non_nullable = true;
  return {internal::RecordInfoOf<T>(info), member};
}

// An identifier held by value (bytes with a custom type, non-nullable).
template <class R, IdentifierValue T>
constexpr FieldDef<R, T> Identifier(T R::*member, int32_t number, std::string_view name,
                                    std::string_view json_name) {
  FieldInfo info = internal::Info(number, name, json_name, Type::kBytes, Holding::kIdentifier);
  info.non_nullable = true;
  info.custom_type = T::kCustomType;
  return {info, member};
}

// A repeated record field held as separately stored records.
template <class R, Record T>
constexpr FieldDef<R, std::vector<std::unique_ptr<T>>> PointerList(
    std::vector<std::unique_ptr<T>> R::*member, int32_t number, std::string_view name,
    std::string_view json_name) {
  FieldInfo info = internal::Info(number, name, json_name, Type::kMessage, Holding::kPointerList);
  return {internal::RecordInfoOf<T>(info), member};
}

// A repeated record field held inline (non-nullable).
template <class R, Record T>
constexpr FieldDef<R, std::vector<T>> ValueList(std::vector<T> R::*member, int32_t number,
                                                std::string_view name, std::string_view json_name) {
  FieldInfo info = internal::Info(number, name, json_name, Type::kMessage, Holding::kValueList);
  info.non_nullable = true;
  return {internal::RecordInfoOf<T>(info), member};
}

// A packed repeated number field, held as a shared Slice.
template <Type K, class R, class T>
constexpr FieldDef<R, Slice<T>> Packed(Slice<T> R::*member, int32_t number, std::string_view name,
                                       std::string_view json_name) {
  static_assert(internal::IsNumberType(K) && std::is_same_v<T, internal::ScalarCppT<K>>,
                "packed lists hold numbers of the schema type");
  FieldInfo info = internal::Info(number, name, json_name, K, Holding::kScalarList);
  info.packed = true;
  return {info, member};
}

// A one-of member holding a number, flag, text or bytes.
template <Type K, class Alt, class T>
constexpr MemberDef<Alt, T> Member(T Alt::*member, int32_t number, std::string_view name,
                                   std::string_view json_name) {
  static_assert(std::is_same_v<T, internal::ScalarCppT<K>>,
                "C++ type does not fit the schema type");
  return {internal::Info(number, name, json_name, K, Holding::kOneofMember), member};
}

// A one-of member referring to a separately stored record (may be null).
template <class Alt, Record T>
constexpr MemberDef<Alt, std::unique_ptr<T>> RecordMember(std::unique_ptr<T> Alt::*member,
                                                          int32_t number, std::string_view name,
                                                          std::string_view json_name) {
  FieldInfo info = internal::Info(number, name, json_name, Type::kMessage, Holding::kOneofMember);
  return {internal::RecordInfoOf<T>(info), member};
}

// A one-of: the variant data member, the one-of's schema name, its index
// among the record's one-ofs, and its members in schema order.
template <class R, class... Alts, class... Ms>
constexpr OneofDef<R, std::variant<std::monostate, Alts...>, Ms...> Oneof(
    std::variant<std::monostate, Alts...> R::*member, std::string_view name, int32_t index,
    Ms... members) {
  static_assert(sizeof...(Alts) == sizeof...(Ms), "one MemberDef per variant alternative");
  static_assert((std::is_same_v<Alts, typename Ms::Alternative> && ...),
                "members in the order of the variant's alternatives");
  ((members.info.oneof_index = index), ...);
  return {name, index, member, std::tuple<Ms...>{members...}};
}

}  // namespace fields

// The field table of R.
template <class R>
inline constexpr auto kFields = R::ProtoFields();

template <class R>
inline constexpr size_t kFieldCount = std::tuple_size_v<std::remove_cvref_t<decltype(kFields<R>)>>;

namespace internal {

// How many type-erased fields a table entry of type D stands for.
template <class D>
constexpr size_t InfoCount() {
  if constexpr (kIsOneof<D>) {
    return std::tuple_size_v<decltype(D::members)>;
  } else {
    return 1;
  }
}

// The position in kFieldInfos<R> of the first field of entry I.
template <class R, size_t I>
constexpr size_t FirstInfo() {
  return []<size_t... K>(std::index_sequence<K...>) {
    return (InfoCount<std::remove_cvref_t<
                std::tuple_element_t<K, std::remove_cvref_t<decltype(kFields<R>)>>>>() +
            ... + size_t{0});
  }
  (std::make_index_sequence<I>{});
}

}  // namespace internal

// Entry I of R's table as a constant: the walkers below hand these to their
// callbacks by value, so that the entry is usable in constant expressions
// there (`if constexpr`, template arguments, constant member offsets).
//   kDef        the FieldDef or OneofDef
//   kIndex      its position in the table
//   kInfoIndex  the position of its field (a one-of's: its first member's) in
//               kFieldInfos<R>
template <class R, size_t I>
struct EntryAt {
  using RecordType = R;
  static constexpr size_t kIndex = I;
  static constexpr size_t kInfoIndex = internal::FirstInfo<R, I>();
  static constexpr const auto& kDef = std::get<I>(kFields<R>);
};

// Member J of the one-of at entry I of R as a constant:
//   kDef        the MemberDef
//   kOneof      the OneofDef
//   kIndex      the member's position among the one-of's members (the variant
//               holds it as alternative kIndex + 1)
//   kInfoIndex  the position of its field in kFieldInfos<R>
template <class R, size_t I, size_t J>
struct MemberAt {
  using RecordType = R;
  static constexpr size_t kIndex = J;
  static constexpr size_t kInfoIndex = EntryAt<R, I>::kInfoIndex + J;
  static constexpr const auto& kOneof = EntryAt<R, I>::kDef;
  static constexpr const auto& kDef = std::get<J>(kOneof.members);
};

// The orders of a walk: the declaration order of the table, or descending
// field number with a one-of at its highest member's number (the order in
// which the binary writer fills its buffer from the end).
enum class WalkOrder { kDeclaration, kDescendingNumber };

namespace internal {

// Calls f(args...); true when f returns nothing, else what f returns. Only
// those two results are accepted: any other (a number, an error) would turn
// into a flag that ends the walk at its first zero or success.
template <class F, class... A>
constexpr bool CallOn(F& f, A&&... args) {
  using Result = std::invoke_result_t<F&, A...>;
  static_assert(std::is_void_v<Result> || std::is_same_v<Result, bool>,
                "a walk's function returns nothing or a bool");
  if constexpr (std::is_void_v<Result>) {
    f(std::forward<A>(args)...);
    return true;
  } else {
    return f(std::forward<A>(args)...);
  }
}

// The table position of the K-th entry of a walk in kOrder.
template <class R, WalkOrder kOrder, size_t K>
constexpr size_t WalkPosition();

}  // namespace internal

// Calls f(EntryAt<R, I>{}) for every entry I of R's table, in `kOrder`. f
// returns nothing, or a flag: false ends the walk there. Returns false when f
// ended it, else true. Each call is compiled for its entry, so a walk is as
// fast as code written out field by field.
//
//   ForEachEntry<R>([&](auto e) {
//     if constexpr (kIsOneof<decltype(e.kDef)>) { ... } else { ... r.*e.kDef.member ... }
//   });
template <class R, WalkOrder kOrder = WalkOrder::kDeclaration, class F>
constexpr bool ForEachEntry(F&& f) {
  return [&]<size_t... K>(std::index_sequence<K...>) {
    return (internal::CallOn(f, EntryAt<R, internal::WalkPosition<R, kOrder, K>()>{}) && ...);
  }
  (std::make_index_sequence<kFieldCount<R>>{});
}

// The walk that carries a value along: `value` starts as `init`, becomes
// f(value, EntryAt<R, I>{}) at every entry I in kOrder, and is returned.
//
//   size_t n = ForEachEntry<R>(size_t{0}, [&r](size_t n, auto e) { return n + FieldSize(r, e); });
//
// The value lives in the walk and travels by return value only, not in a
// variable of the caller that f refers to, which lets the optimiser keep it
// in a register across the whole walk (the binary writer's size and fill).
template <class R, WalkOrder kOrder = WalkOrder::kDeclaration, class T, class F>
constexpr T ForEachEntry(T init, F&& f) {
  return [&]<size_t... K>(std::index_sequence<K...>) {
    T value = init;
    ((value = f(value, EntryAt<R, internal::WalkPosition<R, kOrder, K>()>{})), ...);
    return value;
  }
  (std::make_index_sequence<kFieldCount<R>>{});
}

// Calls f(MemberAt<R, I, J>{}) for every member J of the one-of entry `e`,
// in schema order; f and the result as for ForEachEntry.
template <class R, size_t I, class F>
constexpr bool ForEachMember(EntryAt<R, I> /*e*/, F&& f) {
  constexpr size_t n = std::tuple_size_v<decltype(EntryAt<R, I>::kDef.members)>;
  return [&]<size_t... J>(std::index_sequence<J...>) {
    return (internal::CallOn(f, MemberAt<R, I, J>{}) && ...);
  }
  (std::make_index_sequence<n>{});
}

// Calls f(m, value) for the member of one-of entry `e` that `variant` (the
// one-of's data member, const or not) holds, where m is the member's MemberAt
// constant and `value` refers to its value, and returns what f returns; when
// the one-of holds no member, calls nothing and returns `none`.
//
//   size_t n = VisitSetMember(e, r.*e.kDef.member, size_t{0},
//                             [](auto m, const auto& value) { return ValueSize(m, value); });
template <class R, size_t I, class V, class T, class F>
constexpr T VisitSetMember(EntryAt<R, I> /*e*/, V& variant, T none, F&& f) {
  constexpr size_t n = std::tuple_size_v<decltype(EntryAt<R, I>::kDef.members)>;
  return [&]<size_t... J>(std::index_sequence<J...>) {
    // A chain of tests of the variant's index that ends at the member held.
    // As in the value-carrying ForEachEntry, f's result goes to a local of
    // the chain, not to a variable of the caller that f refers to: so the
    // optimiser sees the whole chain and turns it into selects where the
    // members are written alike (the binary writer's number one-ofs).
    T result = none;
    (void)((variant.index() == J + 1
                ? (result = f(MemberAt<R, I, J>{},
                              std::get<J + 1>(variant).*MemberAt<R, I, J>::kDef.member),
                   true)
                : false) ||
           ...);
    return result;
  }
  (std::make_index_sequence<n>{});
}

// The same for an f that returns nothing: true when the one-of holds a
// member (and f was called for it), false when it holds none. The walk over
// the members ends at the member held.
template <class R, size_t I, class V, class F>
constexpr bool VisitSetMember(EntryAt<R, I> e, V& variant, F&& f) {
  return !ForEachMember(e, [&](auto m) {
    if (variant.index() != m.kIndex + 1) return true;
    f(m, std::get<m.kIndex + 1>(variant).*m.kDef.member);
    return false;
  });
}

// Calls f(field) for R's field with this number: `field` is the EntryAt
// constant of a plain field or the MemberAt constant of a one-of member.
// Returns false, calling nothing, when R has no field with the number. The
// search compiles to a chain of comparisons of `number` with constants, which
// the optimiser may turn into a jump table.
template <class R, class F>
constexpr bool DispatchFieldNumber(int32_t number, F&& f) {
  return !ForEachEntry<R>([&](auto e) {
    if constexpr (kIsOneof<decltype(e.kDef)>) {
      return ForEachMember(e, [&](auto m) {
        if (number != m.kDef.info.number) return true;
        f(m);
        return false;
      });
    } else {
      if (number != e.kDef.info.number) return true;
      f(e);
      return false;
    }
  });
}

// The member value that `variant` holds for member `m`, or null when it holds
// another member or none.
template <class V, class M>
constexpr const typename M::ValueType* MemberValue(const V& variant, const M& m) {
  const auto* alt = std::get_if<typename M::Alternative>(&variant);
  return alt ? &(alt->*m.member) : nullptr;
}
template <class V, class M>
constexpr typename M::ValueType* MemberValue(V& variant, const M& m) {
  auto* alt = std::get_if<typename M::Alternative>(&variant);
  return alt ? &(alt->*m.member) : nullptr;
}

// The bits of a fixed-width number: the unsigned integer of its width with
// the same object representation (a double's or float's IEEE 754 pattern).
template <class T>
constexpr auto Bits(T v) {
  if constexpr (sizeof(T) == 8) {
    return std::bit_cast<uint64_t>(v);
  } else {
    static_assert(sizeof(T) == 4);
    return std::bit_cast<uint32_t>(v);
  }
}

namespace internal {

template <class R, size_t I>
constexpr int32_t HighestNumber(EntryAt<R, I> e) {
  if constexpr (kIsOneof<decltype(e.kDef)>) {
    int32_t n = 0;
    ForEachMember(e, [&](auto m) { n = m.kDef.info.number > n ? m.kDef.info.number : n; });
    return n;
  } else {
    return e.kDef.info.number;
  }
}

template <class R>
constexpr auto MakeFieldInfos() {
  std::array<FieldInfo, FirstInfo<R, kFieldCount<R>>()> out{};
  ForEachEntry<R>([&](auto e) {
    if constexpr (kIsOneof<decltype(e.kDef)>) {
      ForEachMember(e, [&](auto m) { out[m.kInfoIndex] = m.kDef.info; });
    } else {
      out[e.kInfoIndex] = e.kDef.info;
    }
  });
  return out;
}

template <class R>
constexpr auto MakeOneofInfos() {
  constexpr size_t n = ForEachEntry<R>(
      size_t{0}, [](size_t count, auto e) { return count + (kIsOneof<decltype(e.kDef)> ? 1 : 0); });
  std::array<OneofInfo, n> out{};
  ForEachEntry<R>([&](auto e) {
    if constexpr (kIsOneof<decltype(e.kDef)>) out[e.kDef.index] = OneofInfo{e.kDef.name};
  });
  return out;
}

template <class R>
constexpr auto MakeNumberOrder() {
  std::array<int32_t, kFieldCount<R>> keys{};
  ForEachEntry<R>([&](auto e) { keys[e.kIndex] = HighestNumber(e); });
  std::array<size_t, kFieldCount<R>> order{};
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  for (size_t a = 1; a < order.size(); ++a) {  // stable insertion sort by key
    for (size_t b = a; b > 0 && keys[order[b - 1]] > keys[order[b]]; --b) {
      std::swap(order[b - 1], order[b]);
    }
  }
  return order;
}

}  // namespace internal

// The type-erased fields of R in declaration order, one-of members flattened
// in place; and R's one-ofs by index.
template <class R>
inline constexpr auto kFieldInfos = internal::MakeFieldInfos<R>();
template <class R>
inline constexpr auto kOneofInfos = internal::MakeOneofInfos<R>();

// R's RecordInfo: `info` (names, file, nested records, reserved ranges, ...)
// with the fields and one-ofs taken from R's table.
//
//   constexpr RecordInfo kSum = MakeRecordInfo<Sum>(
//       {.full_name = "ambrel.proto.metrics.v1.Sum", .type_name = "Sum", .file = &FileRef});
template <class R>
constexpr RecordInfo MakeRecordInfo(RecordInfo info) {
  info.fields = kFieldInfos<R>;
  info.oneofs = kOneofInfos<R>;
  return info;
}

// The positions of R's table entries in ascending field number, a one-of
// counting at its highest member's number (the order of the binary encoding).
template <class R>
inline constexpr auto kNumberOrder = internal::MakeNumberOrder<R>();

template <class R, WalkOrder kOrder, size_t K>
constexpr size_t internal::WalkPosition() {
  if constexpr (kOrder == WalkOrder::kDeclaration) {
    return K;
  } else {
    return kNumberOrder<R>[kFieldCount<R> - 1 - K];
  }
}

// Compile-time checks of a table: positive and distinct numbers, distinct
// names, one-of indexes 0, 1, ... in declaration order.
template <class R>
constexpr bool ValidFieldTable() {
  const auto& infos = kFieldInfos<R>;
  for (size_t a = 0; a < infos.size(); ++a) {
    if (infos[a].number <= 0 || infos[a].name.empty() || infos[a].json_name.empty()) return false;
    for (size_t b = a + 1; b < infos.size(); ++b) {
      if (infos[a].number == infos[b].number || infos[a].name == infos[b].name) return false;
    }
  }
  int32_t next_oneof = 0;
  return ForEachEntry<R>([&](auto e) {
    if constexpr (kIsOneof<decltype(e.kDef)>) return e.kDef.index == next_oneof++;
    return true;
  });
}

}  // namespace ambrel::protort

#endif  // AMBREL_PLATFORM_PROTORT_FIELDS_H_
