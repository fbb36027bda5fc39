/*
 * Keeps attributes in a plain vector of key/value records, which the handles point at, so a change
 * made through one handle shows through the others on the same vector. Each insert, update and
 * upsert method calls Put with a mode and a small setter; Put looks the key up with Find and
 * either lets the setter write into the slot or appends a new entry. Copying and growing are left
 * to EntryList, a list view over the same vector. No index of keys exists: with a repeated key,
 * lookups use the first entry, while the raw table ends up with the last.
 */
#include "model/pdata/attribute_map.h"

#include <algorithm>

#include "model/pdata/internal/lists.h"

namespace ambrel::pdata {

namespace v1 = proto::common::v1;

namespace {

// One entry as a list element: its copy is the key, then the value copy.
class Entry : public internal::HandleBase<Entry, v1::KeyValue> {
 public:
  using HandleBase::HandleBase;
  // Uses the disjoint value copy, so an overlap between the source and destination lists must have
  // been dealt with before entries are copied one by one.
  void CopyTo(Entry dest) const {
    v1::KeyValue& d = dest.Ref();
    d.Key = Ref().Key;
    internal::CopyDisjointValue(Ref().Value, d.Value);
  }
};

// The entry list follows the value-list rules of copy and capacity.
using EntryList = internal::ValueSlice<v1::KeyValue, Entry>;

// The pointer leads into the vector's own storage, so it must be used before anything appends,
// removes or reorders. Keys are compared by length and bytes, so an embedded zero byte counts.
v1::KeyValue* Find(std::vector<v1::KeyValue>& entries, std::string_view key) {
  for (v1::KeyValue& kv : entries) {
    if (kv.Key == key) return &kv;
  }
  return nullptr;
}

// kInsert acts only on an absent key, kUpdate only on a present one, and kUpsert on both.
enum class Mode { kInsert, kUpdate, kUpsert };

// The insert, update and upsert family: `set` gives a value its new content.
// An appended entry is built in full before it joins the list.
template <class Set>
void Put(std::vector<v1::KeyValue>& entries, std::string_view k, Mode mode, Set&& set) {
  if (v1::KeyValue* kv = Find(entries, k)) {
    // The setter writes straight into the stored slot. For kInsert it is not called, and the value
    // that the caller passed goes unused.
    if (mode != Mode::kInsert) set(AttributeValue(&kv->Value));
    return;
  }
  if (mode == Mode::kUpdate) return;
  // Both k and the setter's source may point into this very vector. They are read in full while
  // the entry is still a local, and only the final push_back can move the storage they point at.
  v1::KeyValue entry;
  entry.Key.assign(k);
  set(AttributeValue(&entry.Value));
  entries.push_back(std::move(entry));
}

// Captures the handle, not the content: the source is read when Put runs the setter.
auto CopyOf(AttributeValue v) {
  return [v](AttributeValue d) { v.CopyTo(d); };
}
// Holds only a view of the text, which is enough because Put runs the setter before the calling
// method returns.
auto StringOf(std::string_view v) {
  return [v](AttributeValue d) { d.SetStringVal(v); };
}
auto IntOf(int64_t v) {
  return [v](AttributeValue d) { d.SetIntVal(v); };
}
auto DoubleOf(double v) {
  return [v](AttributeValue d) { d.SetDoubleVal(v); };
}
auto BoolOf(bool v) {
  return [v](AttributeValue d) { d.SetBoolVal(v); };
}
// Refers to the caller's by-value parameter and moves out of it, so the setter is good for one
// call. Put calls it at most once and returns before the parameter is destroyed.
auto BytesOf(protort::Slice<uint8_t>& v) {
  return [&v](AttributeValue d) { d.SetBytesVal(std::move(v)); };
}

}  // namespace

// Assigning a new vector releases the buffer; the vector's own clear() would keep its capacity.
void AttributeMap::Clear() const { Ref() = std::vector<v1::KeyValue>(); }

void AttributeMap::EnsureCapacity(int64_t capacity) const {
  EntryList(&Ref()).EnsureCapacity(capacity);
}

std::pair<AttributeValue, bool> AttributeMap::Get(std::string_view key) const {
  if (v1::KeyValue* kv = Find(Ref(), key)) return {AttributeValue(&kv->Value), true};
  return {AttributeValue(), false};
}

bool AttributeMap::Delete(std::string_view key) const {
  auto& entries = Ref();
  v1::KeyValue* kv = Find(entries, key);
  if (kv == nullptr) return false;
  // Filling the gap from the end avoids shifting the tail, at the price of order; the test skips
  // moving the last entry onto itself. Only one entry goes: deleting "a" from a=1, b=2, a=3 leaves
  // a=3, b=2, so the key is still found.
  if (kv != &entries.back()) *kv = std::move(entries.back());
  entries.pop_back();
  return true;
}

AttributeMap AttributeMap::Sort() const {
  auto& entries = Ref();
  // Stability matters for repeated keys: they keep their relative order, so a lookup finds the
  // same entry before and after sorting. std::string compares bytes as unsigned, which puts bytes
  // above 0x7f after ASCII.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const v1::KeyValue& a, const v1::KeyValue& b) { return a.Key < b.Key; });
  return *this;
}

void AttributeMap::CopyTo(AttributeMap dest) const {
  EntryList(&Ref()).CopyTo(EntryList(&dest.Ref()));
}

namespace internal {

// The caller must guarantee that neither list lies inside a value of the other.
void CopyDisjointEntries(std::vector<v1::KeyValue>& src, std::vector<v1::KeyValue>& dst) {
  EntryList(&src).CopyDisjointTo(EntryList(&dst));
}

}  // namespace internal

RawMap AttributeMap::AsRaw() const { return internal::EntriesAsRaw(Ref()); }

void AttributeMap::Insert(std::string_view k, AttributeValue v) const {
  Put(Ref(), k, Mode::kInsert, CopyOf(v));
}
void AttributeMap::InsertNull(std::string_view k) const {
  // The setter does nothing, so a new entry keeps its default-constructed, unset value.
  Put(Ref(), k, Mode::kInsert, [](AttributeValue) {});
}
void AttributeMap::InsertString(std::string_view k, std::string_view v) const {
  Put(Ref(), k, Mode::kInsert, StringOf(v));
}
void AttributeMap::InsertInt(std::string_view k, int64_t v) const {
  Put(Ref(), k, Mode::kInsert, IntOf(v));
}
void AttributeMap::InsertDouble(std::string_view k, double v) const {
  Put(Ref(), k, Mode::kInsert, DoubleOf(v));
}
void AttributeMap::InsertBool(std::string_view k, bool v) const {
  Put(Ref(), k, Mode::kInsert, BoolOf(v));
}
void AttributeMap::InsertBytes(std::string_view k, protort::Slice<uint8_t> v) const {
  Put(Ref(), k, Mode::kInsert, BytesOf(v));
}

void AttributeMap::Update(std::string_view k, AttributeValue v) const {
  Put(Ref(), k, Mode::kUpdate, CopyOf(v));
}
void AttributeMap::UpdateString(std::string_view k, std::string_view v) const {
  Put(Ref(), k, Mode::kUpdate, StringOf(v));
}
void AttributeMap::UpdateInt(std::string_view k, int64_t v) const {
  Put(Ref(), k, Mode::kUpdate, IntOf(v));
}
void AttributeMap::UpdateDouble(std::string_view k, double v) const {
  Put(Ref(), k, Mode::kUpdate, DoubleOf(v));
}
void AttributeMap::UpdateBool(std::string_view k, bool v) const {
  Put(Ref(), k, Mode::kUpdate, BoolOf(v));
}
void AttributeMap::UpdateBytes(std::string_view k, protort::Slice<uint8_t> v) const {
  Put(Ref(), k, Mode::kUpdate, BytesOf(v));
}

void AttributeMap::Upsert(std::string_view k, AttributeValue v) const {
  Put(Ref(), k, Mode::kUpsert, CopyOf(v));
}
void AttributeMap::UpsertString(std::string_view k, std::string_view v) const {
  Put(Ref(), k, Mode::kUpsert, StringOf(v));
}
void AttributeMap::UpsertInt(std::string_view k, int64_t v) const {
  Put(Ref(), k, Mode::kUpsert, IntOf(v));
}
void AttributeMap::UpsertDouble(std::string_view k, double v) const {
  Put(Ref(), k, Mode::kUpsert, DoubleOf(v));
}
void AttributeMap::UpsertBool(std::string_view k, bool v) const {
  Put(Ref(), k, Mode::kUpsert, BoolOf(v));
}
void AttributeMap::UpsertBytes(std::string_view k, protort::Slice<uint8_t> v) const {
  Put(Ref(), k, Mode::kUpsert, BytesOf(v));
}

AttributeMap NewAttributeMap() { return internal::MakeDetached<AttributeMap>(); }

namespace internal {

RawMap EntriesAsRaw(const std::vector<v1::KeyValue>& entries) {
  RawMap out;
  // Later entries overwrite earlier ones: k=1 followed by k=2 yields 2, whereas Get would return
  // 1.
  for (const v1::KeyValue& kv : entries) out.insert_or_assign(kv.Key, AnyValueAsRaw(kv.Value));
  return out;
}

}  // namespace internal

}  // namespace ambrel::pdata
