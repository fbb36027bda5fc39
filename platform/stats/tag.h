// Tags: key/value pairs that describe the context of a measurement (which
// receiver, which scraper). A context carries one tag map; tag changes make a
// child context with a changed map.
//
//   auto [key, err] = stats::NewTagKey("receiver");
//   const stats::Mutator changes[] = {stats::Upsert(key, "postgresql", stats::Propagation::kNone)};
//   auto [tagged, tagErr] = stats::New(ctx, changes);
//   stats::Record(tagged, {measure.M(3)});  // recorded with receiver=postgresql
#ifndef AMBREL_PLATFORM_STATS_TAG_H_
#define AMBREL_PLATFORM_STATS_TAG_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/context/context.h"
#include "platform/errors/error.h"

namespace ambrel::stats {

// The name of a tag. A default key is invalid: tag changes with it fail.
class TagKey {
 public:
  TagKey() = default;

  const std::string& Name() const noexcept { return name_; }
  bool Valid() const noexcept { return !name_.empty(); }

  friend bool operator==(const TagKey&, const TagKey&) = default;

 private:
  friend Result<TagKey> NewTagKey(std::string name);
  explicit TagKey(std::string name) : name_(std::move(name)) {}

  std::string name_;
};

// A key named `name`: 1 to 255 printable ASCII characters. Fails with
// "invalid tag key name: <name, quoted>" and gives the invalid key then.
Result<TagKey> NewTagKey(std::string name);

// Whether a tag travels with a request to other processes. Nothing here
// propagates tags; the marker is kept with each tag for whoever does.
enum class Propagation : uint8_t { kUnlimited, kNone };

struct Tag {
  TagKey key;
  std::string value;
  Propagation propagation = Propagation::kUnlimited;

  friend bool operator==(const Tag&, const Tag&) = default;
};

// A set of tags, at most one per key, ordered by key name.
class TagMap {
 public:
  // The value of `key`, if the map has it.
  std::optional<std::string_view> Value(const TagKey& key) const;

  std::span<const Tag> Tags() const noexcept { return tags_; }
  bool empty() const noexcept { return tags_.empty(); }

  // Inserts the tag or replaces the value and marker of the key's tag.
  void Upsert(const TagKey& key, std::string value, stats::Propagation propagation);

  friend bool operator==(const TagMap&, const TagMap&) = default;

 private:
  std::vector<Tag> tags_;
};

// One change of a tag map.
class Mutator {
 public:
  // Applies the change; fails, leaving `m` unchanged, on an invalid key or a
  // value that is longer than 255 characters or not printable ASCII.
  Error Mutate(TagMap& m) const;

 private:
  friend Mutator Upsert(TagKey key, std::string value, Propagation propagation);
  Mutator(TagKey key, std::string value, Propagation propagation)
      : key_(std::move(key)), value_(std::move(value)), propagation_(propagation) {}

  TagKey key_;
  std::string value_;
  Propagation propagation_;
};

// Sets `key` to `value`, inserting the tag when the map lacks it.
Mutator Upsert(TagKey key, std::string value, Propagation propagation = Propagation::kUnlimited);

// A child of `ctx` whose tag map is `ctx`'s with `mutators` applied in order.
// On the first failing change the result is `ctx` itself and the error.
Result<Context> New(const Context& ctx, std::span<const Mutator> mutators);

// The tag map that `ctx` carries; empty when it carries none.
TagMap FromContext(const Context& ctx);

}  // namespace ambrel::stats

#endif  // AMBREL_PLATFORM_STATS_TAG_H_
