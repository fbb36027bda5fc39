/*
 * Pairs a key with a typed value. The methods copy the key they are called on, so one key can make
 * many pairs, and pass the argument to the value constructor of that kind. Texts and by-value
 * lists are moved onward.
 */
#include "attribute/key.h"

#include <utility>

namespace ambrel::attribute {

KeyValue Key::Bool(bool v) const { return {*this, BoolValue(v)}; }
KeyValue Key::BoolSlice(std::vector<bool> v) const { return {*this, BoolSliceValue(std::move(v))}; }
KeyValue Key::Int(int v) const { return {*this, IntValue(v)}; }
// By reference, because widening the elements builds a new list anyway.
KeyValue Key::IntSlice(const std::vector<int>& v) const { return {*this, IntSliceValue(v)}; }
KeyValue Key::Int64(int64_t v) const { return {*this, Int64Value(v)}; }
KeyValue Key::Int64Slice(std::vector<int64_t> v) const {
  return {*this, Int64SliceValue(std::move(v))};
}
KeyValue Key::Float64(double v) const { return {*this, Float64Value(v)}; }
KeyValue Key::Float64Slice(std::vector<double> v) const {
  return {*this, Float64SliceValue(std::move(v))};
}
KeyValue Key::String(std::string v) const { return {*this, StringValue(std::move(v))}; }
KeyValue Key::StringSlice(std::vector<std::string> v) const {
  return {*this, StringSliceValue(std::move(v))};
}

// The key is made from the moved name, so no existing key is copied.
KeyValue String(std::string k, std::string v) {
  return {Key(std::move(k)), StringValue(std::move(v))};
}

KeyValue Int64(std::string k, int64_t v) { return {Key(std::move(k)), Int64Value(v)}; }

}  // namespace ambrel::attribute
