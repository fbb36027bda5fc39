// AttributeMap: the handle over an ordered list of key/value entries stored
// inline (std::vector<KeyValue>): the attributes of a resource, data point,
// exemplar, span, event, link or log record, the entries of a map value, or a
// detached list of its own.
//
// Keys compare byte for byte. The insert and upsert operations never add a
// key that the map holds; a list read from outside may hold a key more than
// once, and every lookup then finds the first entry with it. Lookups are
// linear searches from the front.
//
// A value handle from Get or Range views a slot of the storage: it is valid
// until an append, Delete, Clear, a growing EnsureCapacity, Sort or a CopyTo
// into this map.
#ifndef AMBREL_MODEL_PDATA_ATTRIBUTE_MAP_H_
#define AMBREL_MODEL_PDATA_ATTRIBUTE_MAP_H_

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/pdata/attribute_value.h"
#include "model/pdata/internal/handle.h"
#include "model/pdata/raw.h"
#include "platform/errors/check.h"
#include "platform/protort/slice.h"

namespace ambrel::pdata {

class AttributeMap
    : public internal::HandleBase<AttributeMap, std::vector<proto::common::v1::KeyValue>>,
      public internal::Owned {
 public:
  using HandleBase::HandleBase;

  // Empties the map and drops its storage.
  void Clear() const;
  // New storage of exactly `capacity` entries when that is larger than the
  // capacity, entries kept in order; else nothing.
  void EnsureCapacity(int64_t capacity) const;
  // The value of the first entry with the key, and true; or a handle without
  // a record, and false.
  std::pair<AttributeValue, bool> Get(std::string_view key) const;
  // Removes the first entry with the key by moving the last entry into its
  // place (deleting a from a, b, c leaves c, b); false when there is none.
  bool Delete(std::string_view key) const;
  int64_t Len() const { return static_cast<int64_t>(Ref().size()); }

  // Calls f(key, value) for the entries present at the start, in order, until
  // f returns false. The key is a copy, so f may append entries (they are not
  // visited) and change values; f must not remove entries.
  template <class F>
  requires std::predicate<F&, const std::string&, AttributeValue>
  void Range(F&& f) const {
    auto& entries = Ref();
    const size_t n = entries.size();
    std::string key;
    for (size_t i = 0; i < n; ++i) {
      AMBREL_CHECK(i < entries.size(), "pdata: entries removed during AttributeMap::Range");
      key.assign(entries[i].Key);
      if (!std::invoke(f, std::as_const(key), AttributeValue(&entries[i].Value))) return;
    }
  }

  // Stable sort by key in increasing byte order; returns this handle.
  AttributeMap Sort() const;

  // Makes dest hold exactly this map's entries, in order, values copied by
  // AttributeValue::CopyTo. With enough capacity dest keeps its storage and
  // its entries below the former length are refilled in place (so their map
  // and array containers are reused); otherwise it gets storage of exactly
  // this map's length. Copying a map onto itself changes nothing.
  void CopyTo(AttributeMap dest) const;

  // The entries as a keyed table; with a repeated key the last entry wins.
  // Bytes are the values' own storage.
  RawMap AsRaw() const;

  // Append (k, v) when k is absent; nothing when present. The entry is built
  // before it is appended, so v may view an entry of this map.
  void Insert(std::string_view k, AttributeValue v) const;
  void InsertNull(std::string_view k) const;
  void InsertString(std::string_view k, std::string_view v) const;
  void InsertInt(std::string_view k, int64_t v) const;
  void InsertDouble(std::string_view k, double v) const;
  void InsertBool(std::string_view k, bool v) const;
  void InsertBytes(std::string_view k, protort::Slice<uint8_t> v) const;

  // Set the first entry with k (a copy of v, or the setter of that kind) when
  // k is present; nothing when absent.
  void Update(std::string_view k, AttributeValue v) const;
  void UpdateString(std::string_view k, std::string_view v) const;
  void UpdateInt(std::string_view k, int64_t v) const;
  void UpdateDouble(std::string_view k, double v) const;
  void UpdateBool(std::string_view k, bool v) const;
  void UpdateBytes(std::string_view k, protort::Slice<uint8_t> v) const;

  // Update when k is present, else Insert.
  void Upsert(std::string_view k, AttributeValue v) const;
  void UpsertString(std::string_view k, std::string_view v) const;
  void UpsertInt(std::string_view k, int64_t v) const;
  void UpsertDouble(std::string_view k, double v) const;
  void UpsertBool(std::string_view k, bool v) const;
  void UpsertBytes(std::string_view k, protort::Slice<uint8_t> v) const;
};

// A detached empty map without storage.
AttributeMap NewAttributeMap();

// A detached map with one entry per key of the table, in the table's
// iteration order, values copied; storage of exactly the table's size (none
// for an empty table). Every value must view a record.
template <class Table>
requires requires(const Table& t) {
  { t.begin()->first } -> std::convertible_to<std::string_view>;
  { t.begin()->second } -> std::convertible_to<AttributeValue>;
}
AttributeMap NewAttributeMapFromMap(const Table& attrMap) {
  AttributeMap m = NewAttributeMap();
  if (attrMap.empty()) return m;
  auto& entries = *m.orig;
  entries.reserve(attrMap.size());
  for (const auto& [key, value] : attrMap) {
    auto& kv = entries.emplace_back();
    kv.Key.assign(std::string_view(key));
    AttributeValue(value).CopyTo(AttributeValue(&kv.Value));
  }
  return m;
}

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_ATTRIBUTE_MAP_H_
