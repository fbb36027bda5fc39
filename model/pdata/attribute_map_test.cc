/*
 * Exercises AttributeMap on short lists, mostly by rendering them as "k=v" strings, so that one
 * comparison covers order, repeated keys and values together. Lists are built by appending
 * straight to the underlying vector where a test needs a repeated key, and through the insert
 * operations elsewhere. Nested map and array values come from a ValueStore, which owns their
 * records and so has to outlive the handles it gave out. Tests about storage read the vector's
 * capacity through orig, which the rendered text cannot show.
 */
#include "model/pdata/attribute_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/pdata/attribute_testutil.h"

namespace ambrel::pdata {
namespace {

using testing::Keys;
using testing::ValueStore;

// "k=v" for each entry, in list order, values by AsString.
std::vector<std::string> Entries(AttributeMap m) {
  std::vector<std::string> out;
  m.Range([&](const std::string& k, AttributeValue v) {
    // A null value renders like an empty string ("n="), so this text alone does not tell the two
    // kinds apart.
    out.push_back(k + "=" + v.AsString());
    return true;
  });
  return out;
}

// A map with the entries (repeated keys kept).
AttributeMap MapOf(const std::vector<std::pair<std::string, int64_t>>& entries) {
  AttributeMap m = NewAttributeMap();
  for (const auto& [k, v] : entries) {
    // Appending to the vector itself bypasses the insert operations, which skip a key already
    // present; {a,1}, {b,2}, {a,3} therefore stays three entries. The reference is taken anew for
    // each entry because the next append may move the storage.
    auto& kv = m.orig->emplace_back();
    kv.Key = k;
    AttributeValue(&kv.Value).SetIntVal(v);
  }
  return m;
}

TEST(AttributeMapTest, InsertUpdateUpsertDelete) {
  using Op = std::function<void(AttributeMap)>;
  // Each op starts from a=1, b=2, a=3, and want is the whole list afterwards, so an unwanted
  // change to the second "a" or to the order also fails.
  struct Case {
    const char* name;
    Op op;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"insert absent",
       [](AttributeMap m) { m.InsertString("c", "x"); },
       {"a=1", "b=2", "a=3", "c=x"}},
      {"insert present keeps the first entry",
       [](AttributeMap m) { m.InsertInt("a", 9); },
       {"a=1", "b=2", "a=3"}},
      {"insert of each kind",
       [](AttributeMap m) {
         m.InsertNull("n");
         m.InsertDouble("d", 0.5);
         m.InsertBool("t", true);
         // The single byte 1 reads back as its base64 text, "AQ==".
         m.InsertBytes("y", {1});
         m.Insert("v", NewAttributeValueString("s"));
       },
       {"a=1", "b=2", "a=3", "n=", "d=0.5", "t=true", "y=AQ==", "v=s"}},
      {"update present changes the first entry only",
       [](AttributeMap m) { m.UpdateString("a", "u"); },
       {"a=u", "b=2", "a=3"}},
      {"update absent does nothing",
       [](AttributeMap m) { m.UpdateInt("z", 1); },
       {"a=1", "b=2", "a=3"}},
      {"upsert present",
       [](AttributeMap m) { m.UpsertBool("a", false); },
       {"a=false", "b=2", "a=3"}},
      {"upsert absent",
       [](AttributeMap m) { m.UpsertDouble("z", 1.5); },
       {"a=1", "b=2", "a=3", "z=1.5"}},
      {"upsert of a value",
       [](AttributeMap m) { m.Upsert("b", NewAttributeValueString("w")); },
       {"a=1", "b=w", "a=3"}},
      {"delete the first: the last takes its place",
       [](AttributeMap m) { m.Delete("a"); },
       {"a=3", "b=2"}},
      {"delete the middle", [](AttributeMap m) { m.Delete("b"); }, {"a=1", "a=3"}},
      {"delete a missing key",
       [](AttributeMap m) { EXPECT_FALSE(m.Delete("z")); },
       {"a=1", "b=2", "a=3"}},
  };
  for (const Case& c : cases) {
    AttributeMap m = MapOf({{"a", 1}, {"b", 2}, {"a", 3}});
    // The op receives a copy of the handle that views the same vector, so its changes show in m.
    c.op(m);
    EXPECT_EQ(Entries(m), c.want) << c.name;
  }
}

TEST(AttributeMapTest, DeleteKeepsTheStorage) {
  AttributeMap m = MapOf({{"a", 1}, {"b", 2}, {"c", 3}});
  // Read before the removal: Delete shortens the list but must not reallocate it.
  const size_t cap = m.orig->capacity();
  EXPECT_TRUE(m.Delete("a"));
  EXPECT_EQ(Keys(m), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(m.orig->capacity(), cap);
}

TEST(AttributeMapTest, InsertOfAnEntryOfTheSameMap) {
  AttributeMap m = NewAttributeMap();
  m.InsertString("a", std::string(64, 'v'));  // a text past any small-string buffer
  for (int i = 0; i < 8; ++i) {
    // The value passed in views a slot of the very vector being appended to, so it must be read
    // before the storage moves. Every key is new, so the eight calls all append: 1 + 8 = 9
    // entries.
    m.Insert("copy" + std::to_string(i), m.Get("a").first);  // appends may reallocate
  }
  EXPECT_EQ(m.Len(), 9);
  EXPECT_EQ(m.Get("copy7").first.StringVal(), std::string(64, 'v'));
}

TEST(AttributeMapTest, GetAndClear) {
  AttributeMap m = MapOf({{"a", 1}, {"a", 2}});
  auto [v, ok] = m.Get("a");
  EXPECT_TRUE(ok);
  EXPECT_EQ(v.IntVal(), 1);
  v.SetIntVal(5);
  EXPECT_EQ(m.Get("a").first.IntVal(), 5);

  auto [miss, found] = m.Get("b");
  EXPECT_FALSE(found);
  // A miss gives a handle without a record, whose getters still answer with zero values.
  EXPECT_EQ(miss, AttributeValue());
  EXPECT_EQ(miss.StringVal(), "");
  EXPECT_EQ(miss.IntVal(), 0);

  m.Clear();
  EXPECT_EQ(m.Len(), 0);
  // Emptying a vector alone would keep its capacity; zero shows that the storage was dropped too.
  EXPECT_EQ(m.orig->capacity(), 0u);
  EXPECT_FALSE(m.Get("a").second);
}

TEST(AttributeMapTest, EnsureCapacity) {
  AttributeMap m = MapOf({{"a", 1}, {"b", 2}});
  m.EnsureCapacity(8);
  EXPECT_EQ(m.orig->capacity(), 8u);
  // 3 exceeds the length, 2, but not the capacity, 8, so nothing may shrink.
  m.EnsureCapacity(3);
  EXPECT_EQ(m.orig->capacity(), 8u);
  EXPECT_EQ(Entries(m), (std::vector<std::string>{"a=1", "b=2"}));
}

TEST(AttributeMapTest, SortIsStableInByteOrder) {
  // The byte 0xC3 must sort last, which fails if bytes compare as signed chars. "B" precedes "a"
  // by byte value, "a" precedes its extension "ab", and the two "b" entries show stability.
  AttributeMap m = MapOf({{"b", 1}, {"a", 1}, {"b", 2}, {"ab", 0}, {"B", 0}, {"\xc3", 0}});
  EXPECT_EQ(m.Sort(), m);
  EXPECT_EQ(Entries(m), (std::vector<std::string>{"B=0", "a=1", "ab=0", "b=1", "b=2", "\xc3=0"}));
}

TEST(AttributeMapTest, RangeStopsAndSkipsAppendedEntries) {
  AttributeMap m = MapOf({{"a", 1}, {"b", 2}, {"c", 3}});
  int visits = 0;
  // The second call computes 2 < 2 and returns false, so "c" is not visited.
  m.Range([&](const std::string&, AttributeValue) { return ++visits < 2; });
  EXPECT_EQ(visits, 2);

  std::vector<std::string> seen;
  m.Range([&](const std::string& k, AttributeValue v) {
    // The value is written before the appends, since they may move the slot that v views.
    v.SetIntVal(v.IntVal() * 10);
    // Prefix and index make every key distinct, so each of the three visits adds 16 entries, 48 in
    // all.
    for (int i = 0; i < 16; ++i) m.InsertInt(k + std::string(40, 'x') + std::to_string(i), i);
    seen.push_back(k);  // the key stays readable after appends moved the storage
    return true;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(m.Len(), 3 + 48);
  EXPECT_EQ(m.Get("c").first.IntVal(), 30);
}

// A function that throws ends the ranging; the exception reaches the caller
// and the map is whole, with the changes made before the throw.
TEST(AttributeMapTest, RangeWhoseFunctionThrowsLeavesTheMapWhole) {
  AttributeMap m = MapOf({{"a", 1}, {"b", 2}, {"c", 3}});
  EXPECT_THROW(m.Range([&](const std::string& k, AttributeValue v) -> bool {
    if (k == "b") throw std::runtime_error("f");
    // Runs for "a" alone: the visit to "b" throws first, so "d" is added once and "b" and "c" keep
    // their values.
    v.SetIntVal(10);
    m.InsertInt("d", 4);
    return true;
  }),
               std::runtime_error);
  EXPECT_EQ(Entries(m), (std::vector<std::string>{"a=10", "b=2", "c=3", "d=4"}));
}

TEST(AttributeMapTest, RangeThatRemovesEntriesAborts) {
  // Two entries are needed: after Clear, index 1 is checked against size 0. With one entry the
  // loop would end before reaching that check.
  AttributeMap m = MapOf({{"a", 1}, {"b", 2}});
  EXPECT_DEATH(m.Range([&](const std::string&, AttributeValue) {
    m.Clear();
    return true;
  }),
               "entries removed");
}

TEST(AttributeMapTest, CopyToFollowsTheDestinationsCapacity) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int64_t>> dest;
    size_t reserve;
    // One entry has too little room for three, so new storage of exactly 3 is expected. In the
    // last case four single appends have left a capacity of 4, which the shorter copy keeps.
    size_t want_cap;
  };
  const Case cases[] = {
      {"too small: storage of exactly the length", {{"x", 1}}, 0, 3},
      {"enough: capacity kept", {{"x", 1}}, 10, 10},
      {"longer destination shrinks", {{"x", 1}, {"y", 2}, {"z", 3}, {"w", 4}}, 0, 4},
  };
  // The repeated "a" shows that entries are copied by position, not merged by key.
  const AttributeMap src = MapOf({{"a", 1}, {"b", 2}, {"a", 3}});
  for (const Case& c : cases) {
    AttributeMap dest = MapOf(c.dest);
    dest.EnsureCapacity(static_cast<int64_t>(c.reserve));
    src.CopyTo(dest);
    EXPECT_EQ(Entries(dest), (std::vector<std::string>{"a=1", "b=2", "a=3"})) << c.name;
    EXPECT_EQ(dest.orig->capacity(), c.want_cap) << c.name;
  }
  AttributeMap self = MapOf({{"a", 1}});
  self.CopyTo(self);
  EXPECT_EQ(Entries(self), (std::vector<std::string>{"a=1"}));
}

TEST(AttributeMapTest, CopyToAfterDeleteGivesIndependentContainers) {
  ValueStore vs;
  AttributeMap src = NewAttributeMap();
  AttributeMap dest = NewAttributeMap();
  for (const char* k : {"a", "b", "c"}) {
    src.Insert(k, vs.Map({{"in", vs.Str(k)}}));
    dest.Insert(k, vs.Map({{"old", vs.Int(0)}}));
  }
  // Leaves c, b in dest, so the copy refills two existing entries, whose keys no longer line up
  // with the source, and adds a third.
  dest.Delete("a");
  src.CopyTo(dest);
  EXPECT_EQ(Entries(dest), Entries(src));
  // If two entries of dest shared a container, or dest shared one with src, this insert would
  // raise another map's length above 1.
  dest.Get("a").first.MapVal().InsertInt("new", 1);
  EXPECT_EQ(dest.Get("b").first.MapVal().Len(), 1);
  EXPECT_EQ(dest.Get("c").first.MapVal().Len(), 1);
  EXPECT_EQ(src.Get("a").first.MapVal().Len(), 1);
}

TEST(AttributeMapTest, AsRaw) {
  ValueStore vs;
  const protort::Slice<uint8_t> bytes{7, 8};
  // AsRaw keeps the last "k", 2, whereas Get would find the first.
  AttributeMap m = MapOf({{"k", 1}, {"k", 2}});
  m.InsertBytes("b", bytes);
  m.InsertNull("n");
  m.Insert("m", vs.Map({{"x", vs.Double(1.5)}}));
  // Inside an array a nested map becomes a placeholder text, even when empty, and an empty value
  // becomes null.
  m.Insert("l", vs.Array({vs.Bool(true), vs.Map({}), vs.Empty()}));

  const RawMap raw = m.AsRaw();
  const RawMap want = {
      {"k", int64_t{2}},
      {"b", bytes},
      {"n", nullptr},
      {"m", RawMap{{"x", 1.5}}},
      {"l", RawList{true, std::string("<Invalid array value>"), nullptr}},
  };
  EXPECT_EQ(raw, want);
  // The bytes pass through the insert and the conversion without being duplicated.
  EXPECT_TRUE(std::get<protort::Slice<uint8_t>>(raw.at("b").value).SharesWith(bytes));
  // Equality tells int from double, so the comparison with want checks kinds as well as numbers.
  EXPECT_NE(RawValue(int64_t{1}), RawValue(1.0));
  EXPECT_TRUE(NewAttributeMap().AsRaw().empty());
}

TEST(AttributeMapTest, NewAttributeMapFromMap) {
  EXPECT_EQ(NewAttributeMapFromMap(std::map<std::string, AttributeValue>{}).orig->capacity(), 0u);

  // std::map iterates by key, so "a" comes first although "b" is listed first.
  const std::map<std::string, AttributeValue> ordered = {{"b", NewAttributeValueString("2")},
                                                         {"a", NewAttributeValueString("1")}};
  const AttributeMap m = NewAttributeMapFromMap(ordered);
  EXPECT_EQ(Entries(m), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(m.orig->capacity(), 2u);

  const std::unordered_map<std::string, AttributeValue> unordered(ordered.begin(), ordered.end());
  const AttributeMap u = NewAttributeMapFromMap(unordered);
  EXPECT_EQ(u.Len(), 2);
  EXPECT_EQ(u.orig->capacity(), 2u);
  // The hash table's order is unspecified, so the contents are compared in keyed form rather than
  // as a list.
  EXPECT_EQ(u.Sort().AsRaw(), m.AsRaw());
  // The values are copies.
  ordered.at("a").SetStringVal("changed");
  EXPECT_EQ(m.Get("a").first.StringVal(), "1");
}

// A map copied into the map that holds it, and a value put into the entry
// that holds it: the source is read whole before the destination changes.
TEST(AttributeMapTest, CopyIntoTheMapThatHoldsTheSource) {
  ValueStore vs;
  AttributeMap outer = NewAttributeMap();
  outer.InsertInt("a", 1);
  outer.Insert("m", vs.Map({{"x", vs.Int(2)}, {"y", vs.Str(std::string(40, 'y'))}}));
  // The source list lives inside entry "m" of the destination, which the copy replaces; "a" and
  // "m" must be gone and x, y intact.
  outer.Get("m").first.MapVal().CopyTo(outer);
  EXPECT_EQ(Entries(outer), (std::vector<std::string>{"x=2", "y=" + std::string(40, 'y')}));

  AttributeMap m = NewAttributeMap();
  m.Insert("k", vs.Map({{"x", vs.Int(2)}}));
  // The new value sits in the map that "k" holds, and that map is dropped when "k" becomes an int.
  m.Upsert("k", m.Get("k").first.MapVal().Get("x").first);
  EXPECT_EQ(Entries(m), (std::vector<std::string>{"k=2"}));
  m.Insert("n", vs.Map({{"x", vs.Map({{"y", vs.Int(3)}})}}));
  // Here source and destination are both maps, so the destination's container could be refilled
  // while the source inside it is still being read.
  m.Update("n", m.Get("n").first.MapVal().Get("x").first);
  EXPECT_EQ(Entries(m), (std::vector<std::string>{"k=2", R"(n={"y":3})"}));
}

}  // namespace
}  // namespace ambrel::pdata
