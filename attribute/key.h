// Attribute keys and key-value pairs.
//
//   attribute::KeyValue kv = attribute::Key("db.name").String("postgres");
//   attribute::KeyValue n = attribute::Int64("count", 3);
#ifndef AMBREL_ATTRIBUTE_KEY_H_
#define AMBREL_ATTRIBUTE_KEY_H_

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "attribute/value.h"

namespace ambrel::attribute {

struct KeyValue;

// The name of an attribute.
class Key {
 public:
  Key() = default;
  explicit Key(std::string name) : name_(std::move(name)) {}

  const std::string& str() const noexcept { return name_; }

  // True when the name is not empty.
  bool Defined() const noexcept { return !name_.empty(); }

  // The pair of this key and the value that the constructor of the same name
  // (`BoolValue`, `IntValue`, ...) makes from `v`.
  KeyValue Bool(bool v) const;
  KeyValue BoolSlice(std::vector<bool> v) const;
  KeyValue Int(int v) const;
  KeyValue IntSlice(const std::vector<int>& v) const;
  KeyValue Int64(int64_t v) const;
  KeyValue Int64Slice(std::vector<int64_t> v) const;
  KeyValue Float64(double v) const;
  KeyValue Float64Slice(std::vector<double> v) const;
  KeyValue String(std::string v) const;
  KeyValue StringSlice(std::vector<std::string> v) const;

  friend auto operator<=>(const Key&, const Key&) = default;

 private:
  std::string name_;
};

struct KeyValue {
  attribute::Key Key;
  attribute::Value Value;

  // True when the key is defined and the value's kind is not INVALID.
  bool Valid() const noexcept { return Key.Defined() && Value.Type() != INVALID; }
};

// The same as `Key(k).String(v)` and `Key(k).Int64(v)`.
KeyValue String(std::string k, std::string v);
KeyValue Int64(std::string k, int64_t v);

}  // namespace ambrel::attribute

#endif  // AMBREL_ATTRIBUTE_KEY_H_
