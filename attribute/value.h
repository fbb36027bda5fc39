// Typed attribute values.
//
// A `Value` is immutable: a kind, one 64-bit word for the scalar kinds, a text
// for STRING and a shared read-only list for the list kinds. Copies share the
// list; a scalar value allocates nothing.
//
//   attribute::Value v = attribute::Int64SliceValue({1, 2, 3});
//   v.Emit();         // "[1 2 3]"
//   v.MarshalJSON();  // {"Type":"INT64SLICE","Value":[1,2,3]}
#ifndef AMBREL_ATTRIBUTE_VALUE_H_
#define AMBREL_ATTRIBUTE_VALUE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "attribute/type.h"
#include "platform/errors/error.h"

namespace ambrel::attribute {

// The dynamic value that `AsInterface` gives for a value of no known kind.
struct unknownValueType {
  friend bool operator==(unknownValueType, unknownValueType) = default;
};

// The read-only list that a list-kind value holds.
template <class T>
using List = std::shared_ptr<const std::vector<T>>;

// The dynamic value of a `Value`: its scalar, its text or its shared list.
using Interface = std::variant<unknownValueType, bool, int64_t, double, std::string, List<bool>,
                               List<int64_t>, List<double>, List<std::string>>;

class Value {
 public:
  // The INVALID value.
  Value() = default;

  attribute::Type Type() const noexcept { return vtype_; }

  // The word read as a flag, an integer or a double, whatever the kind.
  bool AsBool() const noexcept;
  int64_t AsInt64() const noexcept;
  double AsFloat64() const noexcept;

  // The text of a STRING; the empty text for other kinds.
  const std::string& AsString() const noexcept { return stringly_; }

  // The stored list when the value is of that list kind, else an empty list.
  // The list is shared by every copy of the value and never changes.
  const std::vector<bool>& AsBoolSlice() const noexcept;
  const std::vector<int64_t>& AsInt64Slice() const noexcept;
  const std::vector<double>& AsFloat64Slice() const noexcept;
  const std::vector<std::string>& AsStringSlice() const noexcept;

  // The value by kind; `unknownValueType` for INVALID and unknown kinds.
  Interface AsInterface() const;

  // The value as text: "true"/"false", decimal integers, floats in their
  // shortest form with an exponent when it is below -4 or at least 6 (1e+06,
  // 123456, 0.0001, 1e-05; "+Inf", "-Inf", "NaN"), texts unchanged, lists as
  // "[a b c]"; "unknown" for INVALID and unknown kinds.
  std::string Emit() const;

  // {"Type":<the kind's name>,"Value":<the value>}, the value in JSON with
  // floats in ECMAScript form, lists as arrays and an unknown kind as {}.
  // Fails, giving no text, when a float (alone or in a list) is not finite.
  Result<std::string> MarshalJSON() const;

 private:
  friend Value BoolValue(bool v);
  friend Value Int64Value(int64_t v);
  friend Value Float64Value(double v);
  friend Value StringValue(std::string v);
  friend Value BoolSliceValue(std::vector<bool> v);
  friend Value IntSliceValue(const std::vector<int>& v);
  friend Value Int64SliceValue(std::vector<int64_t> v);
  friend Value Float64SliceValue(std::vector<double> v);
  friend Value StringSliceValue(std::vector<std::string> v);

  template <class T>
  static Value ListValue(attribute::Type t, std::vector<T> list);
  template <class T>
  const std::vector<T>& ListOf(attribute::Type t) const noexcept;
  template <class F>
  void Visit(F&& f) const;

  attribute::Type vtype_ = INVALID;
  uint64_t numeric_ = 0;
  std::string stringly_;
  std::shared_ptr<const void> slice_;  // a std::vector of the list kind's element type
};

Value BoolValue(bool v);
// The same as `Int64Value` of `v`.
Value IntValue(int v);
Value Int64Value(int64_t v);
Value Float64Value(double v);
Value StringValue(std::string v);

// The list kinds. The value keeps its own copy of the elements: changing the
// caller's list afterwards does not change the value.
Value BoolSliceValue(std::vector<bool> v);
// An INT64SLICE of the elements widened to 64 bits.
Value IntSliceValue(const std::vector<int>& v);
Value Int64SliceValue(std::vector<int64_t> v);
Value Float64SliceValue(std::vector<double> v);
Value StringSliceValue(std::vector<std::string> v);

}  // namespace ambrel::attribute

#endif  // AMBREL_ATTRIBUTE_VALUE_H_
