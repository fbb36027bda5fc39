/*
 * Stores, reads and prints a tagged value. The constructors at the end set the kind and the one
 * field that kind uses: the word, the text or the shared list. `Visit` turns the kind back into a
 * typed argument, and `Emit` and `MarshalJSON` give it a lambda that picks the writing overload
 * for that type. A list's element type is erased in storage, so the kind alone tells which type to
 * cast back to, and the two must stay in step.
 */
#include "attribute/value.h"

#include <utility>

#include "internal/rawhelpers.h"
#include "platform/json/writer.h"
#include "platform/text/floats.h"
#include "platform/text/numbers.h"

namespace ambrel::attribute {

// A scalar value lives in the word alone: no list, and an empty text that fits
// the string's inline buffer.
static_assert(sizeof(Value) <= 64);

bool Value::AsBool() const noexcept { return internal::RawToBool(numeric_); }
int64_t Value::AsInt64() const noexcept { return internal::RawToInt64(numeric_); }
double Value::AsFloat64() const noexcept { return internal::RawToFloat64(numeric_); }

template <class T>
Value Value::ListValue(attribute::Type t, std::vector<T> list) {
  Value v;
  v.vtype_ = t;
  // The member pointer forgets the element type, but its control block still destroys the list as
  // the vector it was created as.
  v.slice_ = std::make_shared<const std::vector<T>>(std::move(list));
  return v;
}

template <class T>
const std::vector<T>& Value::ListOf(attribute::Type t) const noexcept {
  // Static, so that the reference returned for a value of another kind stays valid after the call.
  static const std::vector<T> kEmpty;
  // This test guards the cast below, so `t` must be the kind stored with element type `T`. An
  // INT64SLICE asked for its doubles stops here and gives the empty list.
  if (vtype_ != t) return kEmpty;
  return *static_cast<const std::vector<T>*>(slice_.get());
}

const std::vector<bool>& Value::AsBoolSlice() const noexcept { return ListOf<bool>(BOOLSLICE); }
const std::vector<int64_t>& Value::AsInt64Slice() const noexcept {
  return ListOf<int64_t>(INT64SLICE);
}
const std::vector<double>& Value::AsFloat64Slice() const noexcept {
  return ListOf<double>(FLOAT64SLICE);
}
const std::vector<std::string>& Value::AsStringSlice() const noexcept {
  return ListOf<std::string>(STRINGSLICE);
}

// Calls f with the value by kind: a bool, int64_t, double, text, list, or
// unknownValueType{}.
template <class F>
void Value::Visit(F&& f) const {
  // `f` is compiled against every branch, so it must accept all nine argument types. A new kind
  // needs a case here and in `AsInterface`, or it falls to the default and is treated as unknown.
  switch (vtype_) {
    case BOOL:
      return f(AsBool());
    case INT64:
      return f(AsInt64());
    case FLOAT64:
      return f(AsFloat64());
    case STRING:
      return f(stringly_);
    case BOOLSLICE:
      return f(AsBoolSlice());
    case INT64SLICE:
      return f(AsInt64Slice());
    case FLOAT64SLICE:
      return f(AsFloat64Slice());
    case STRINGSLICE:
      return f(AsStringSlice());
    default:
      return f(unknownValueType{});
  }
}

Interface Value::AsInterface() const {
  switch (vtype_) {
    case BOOL:
      return AsBool();
    case INT64:
      return AsInt64();
    case FLOAT64:
      return AsFloat64();
    case STRING:
      return stringly_;
    case BOOLSLICE:
      // The result shares ownership, so it keeps the list alive after this value is gone. A STRING
      // is copied instead.
      return std::static_pointer_cast<const std::vector<bool>>(slice_);
    case INT64SLICE:
      return std::static_pointer_cast<const std::vector<int64_t>>(slice_);
    case FLOAT64SLICE:
      return std::static_pointer_cast<const std::vector<double>>(slice_);
    case STRINGSLICE:
      return std::static_pointer_cast<const std::vector<std::string>>(slice_);
    default:
      return unknownValueType{};
  }
}

namespace {

void EmitScalar(std::string& out, bool v) { out += v ? "true" : "false"; }
void EmitScalar(std::string& out, int64_t v) { text::AppendInt(out, v); }
void EmitScalar(std::string& out, double v) { text::AppendFloat(out, v, 'g', -1); }
void EmitScalar(std::string& out, const std::string& v) { out += v; }
void EmitScalar(std::string& out, unknownValueType) { out += "unknown"; }

// The scalar overloads must stand above this template: for an element such as `int64_t`, the call
// inside finds only overloads declared before it.
template <class T>
void EmitScalar(std::string& out, const std::vector<T>& list) {
  out += '[';
  bool first = true;
  for (const T& e : list) {
    // Elements are neither quoted nor escaped, so {"a b", "c"} and {"a", "b", "c"} both give "[a b
    // c]".
    if (!first) out += ' ';
    first = false;
    EmitScalar(out, e);
  }
  out += ']';
}

void WriteJSON(json::Writer& w, bool v) { w.Bool(v); }
void WriteJSON(json::Writer& w, int64_t v) { w.Int(v); }
// As ECMAScript writes a number: negative zero is 0.
void WriteJSON(json::Writer& w, double v) { w.Double(v == 0 ? 0.0 : v); }
void WriteJSON(json::Writer& w, const std::string& v) { w.String(v); }
void WriteJSON(json::Writer& w, unknownValueType) { w.BeginObject().EndObject(); }

template <class T>
void WriteJSON(json::Writer& w, const std::vector<T>& list) {
  w.BeginArray();
  for (const T& e : list) WriteJSON(w, e);
  w.EndArray();
}

}  // namespace

std::string Value::Emit() const {
  std::string out;
  Visit([&out](const auto& v) { EmitScalar(out, v); });
  return out;
}

Result<std::string> Value::MarshalJSON() const {
  json::Writer w;
  // The inner `String` is the free function that names the kind. A kind of 9 is therefore written
  // as "Type(9)".
  w.BeginObject().Key("Type").String(String(vtype_)).Key("Value");
  Visit([&w](const auto& v) { WriteJSON(w, v); });
  w.EndObject();
  // The writer keeps any failure until this one check, so a NaN deep in a list discards the whole
  // text.
  if (!w.ok()) return w.err();
  return w.Take();
}

// Only the kind and the word are set; the text and list keep their empty defaults, as for the
// other scalar kinds.
Value BoolValue(bool v) {
  Value out;
  out.vtype_ = BOOL;
  out.numeric_ = internal::BoolToRaw(v);
  return out;
}

Value IntValue(int v) { return Int64Value(v); }

Value Int64Value(int64_t v) {
  Value out;
  out.vtype_ = INT64;
  out.numeric_ = internal::Int64ToRaw(v);
  return out;
}

Value Float64Value(double v) {
  Value out;
  out.vtype_ = FLOAT64;
  out.numeric_ = internal::Float64ToRaw(v);
  return out;
}

Value StringValue(std::string v) {
  Value out;
  out.vtype_ = STRING;
  out.stringly_ = std::move(v);
  return out;
}

Value BoolSliceValue(std::vector<bool> v) { return Value::ListValue(BOOLSLICE, std::move(v)); }

Value IntSliceValue(const std::vector<int>& v) {
  return Value::ListValue(INT64SLICE, std::vector<int64_t>(v.begin(), v.end()));
}

Value Int64SliceValue(std::vector<int64_t> v) { return Value::ListValue(INT64SLICE, std::move(v)); }

Value Float64SliceValue(std::vector<double> v) {
  return Value::ListValue(FLOAT64SLICE, std::move(v));
}

Value StringSliceValue(std::vector<std::string> v) {
  return Value::ListValue(STRINGSLICE, std::move(v));
}

}  // namespace ambrel::attribute
