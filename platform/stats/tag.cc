/*
 * Builds and reads the sorted tag map that a context carries under one key. Key names are checked
 * when a key is made, values only when a change is applied. A new context gets a changed copy of
 * its parent's map, never the parent's map itself. Lookup and insertion share one binary search,
 * which relies on the name order that insertion keeps.
 */
#include "platform/stats/tag.h"

#include <algorithm>

#include "platform/stats/internal.h"
#include "platform/text/quote.h"

namespace ambrel::stats {
namespace {

constexpr size_t kMaxLength = 255;

bool IsPrintableASCII(std::string_view s) {
  // Bytes from 0x80 up fail either way: they are negative where char is signed and above 0x7e
  // where it is not.
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

bool ValidName(std::string_view s) {
  return !s.empty() && s.size() <= kMaxLength && IsPrintableASCII(s);
}

// Unlike a key name, a value may be empty.
bool ValidValue(std::string_view s) { return s.size() <= kMaxLength && IsPrintableASCII(s); }

const ContextKey<TagMap> kTagMapKey{"stats.tags"};

// The first tag whose key name is not below `key`'s.
template <class Tags>
auto LowerBound(Tags& tags, const TagKey& key) {
  return std::lower_bound(
      tags.begin(), tags.end(), key.Name(),
      [](const Tag& t, const std::string& name) { return t.key.Name() < name; });
}

}  // namespace

Result<TagKey> NewTagKey(std::string name) {
  if (!ValidName(name)) return errors::New("invalid tag key name: " + text::Quote(name));
  return TagKey(std::move(name));
}

std::optional<std::string_view> TagMap::Value(const TagKey& key) const {
  auto it = LowerBound(tags_, key);
  if (it == tags_.end() || it->key != key) return std::nullopt;
  // The view points into the map's own string, so it must not outlive the map or a change to it.
  return it->value;
}

void TagMap::Upsert(const TagKey& key, std::string value, stats::Propagation propagation) {
  auto it = LowerBound(tags_, key);
  if (it != tags_.end() && it->key == key) {
    it->value = std::move(value);
    it->propagation = propagation;
    return;
  }
  // Inserting before the first larger name keeps the order: "b" put into a, c lands between them.
  tags_.insert(it, Tag{key, std::move(value), propagation});
}

Error Mutator::Mutate(TagMap& m) const {
  if (!key_.Valid()) return errors::New("invalid tag key");
  if (!ValidValue(value_)) {
    return errors::New("invalid value for tag " + text::Quote(key_.Name()) +
                       ": it must be printable ASCII of at most 255 characters");
  }
  m.Upsert(key_, value_, propagation_);
  return Error();
}

Mutator Upsert(TagKey key, std::string value, Propagation propagation) {
  return Mutator(std::move(key), std::move(value), propagation);
}

Result<Context> New(const Context& ctx, std::span<const Mutator> mutators) {
  const TagMap* current = internal::TagMapOf(ctx);
  TagMap m = current != nullptr ? *current : TagMap();
  for (const Mutator& mu : mutators) {
    // Changes go to the local copy, so when the second of three fails, the first is dropped too.
    if (Error err = mu.Mutate(m)) return {ctx, std::move(err)};
  }
  return ctx.WithValue(kTagMapKey, std::move(m));
}

TagMap FromContext(const Context& ctx) {
  const TagMap* m = internal::TagMapOf(ctx);
  return m != nullptr ? *m : TagMap();
}

namespace internal {
const TagMap* TagMapOf(const Context& ctx) { return ctx.Value(kTagMapKey); }
}  // namespace internal

}  // namespace ambrel::stats
