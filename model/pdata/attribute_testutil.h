// Test helpers: attribute values of every kind, including the map and array
// kinds that only decoded records and copies of them hold.
#ifndef AMBREL_MODEL_PDATA_ATTRIBUTE_TESTUTIL_H_
#define AMBREL_MODEL_PDATA_ATTRIBUTE_TESTUTIL_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/pdata/attribute_map.h"
#include "model/pdata/attribute_value.h"

namespace ambrel::pdata::testing {

// Owns the records of the values it makes.
class ValueStore {
 public:
  using Entries = std::vector<std::pair<std::string, AttributeValue>>;

  AttributeValue Empty() { return AttributeValue(&records_.emplace_back()); }
  AttributeValue Str(std::string_view v) {
    return With([&](AttributeValue a) { a.SetStringVal(v); });
  }
  AttributeValue Int(int64_t v) {
    return With([&](AttributeValue a) { a.SetIntVal(v); });
  }
  AttributeValue Double(double v) {
    return With([&](AttributeValue a) { a.SetDoubleVal(v); });
  }
  AttributeValue Bool(bool v) {
    return With([&](AttributeValue a) { a.SetBoolVal(v); });
  }
  AttributeValue Bytes(protort::Slice<uint8_t> v) {
    return With([&](AttributeValue a) { a.SetBytesVal(std::move(v)); });
  }

  // A map value whose container holds copies of the entries, repeated keys
  // included, in order.
  AttributeValue Map(const Entries& entries) {
    auto& rec = records_.emplace_back();
    auto& container = rec.Value.emplace<proto::common::v1::AnyValue_KvlistValue>().KvlistValue;
    container = std::make_unique<proto::common::v1::KeyValueList>();
    for (const auto& [key, value] : entries) {
      auto& kv = container->Values.emplace_back();
      kv.Key = key;
      value.CopyTo(AttributeValue(&kv.Value));
    }
    return AttributeValue(&rec);
  }
  AttributeValue MapWithoutContainer() {
    auto& rec = records_.emplace_back();
    rec.Value.emplace<proto::common::v1::AnyValue_KvlistValue>();
    return AttributeValue(&rec);
  }

  // An array value holding copies of the elements.
  AttributeValue Array(const std::vector<AttributeValue>& elements) {
    auto& rec = records_.emplace_back();
    auto& container = rec.Value.emplace<proto::common::v1::AnyValue_ArrayValue>().ArrayValue;
    container = std::make_unique<proto::common::v1::ArrayValue>();
    for (const AttributeValue& e : elements) {
      e.CopyTo(AttributeValue(&container->Values.emplace_back()));
    }
    return AttributeValue(&rec);
  }
  AttributeValue ArrayWithoutContainer() {
    auto& rec = records_.emplace_back();
    rec.Value.emplace<proto::common::v1::AnyValue_ArrayValue>();
    return AttributeValue(&rec);
  }

 private:
  template <class F>
  AttributeValue With(F&& set) {
    AttributeValue v(&records_.emplace_back());
    set(v);
    return v;
  }

  std::deque<proto::common::v1::AnyValue> records_;  // stable addresses
};

// The keys of a map in list order.
inline std::vector<std::string> Keys(AttributeMap m) {
  std::vector<std::string> out;
  m.Range([&](const std::string& k, AttributeValue) {
    out.push_back(k);
    return true;
  });
  return out;
}

}  // namespace ambrel::pdata::testing

#endif  // AMBREL_MODEL_PDATA_ATTRIBUTE_TESTUTIL_H_
