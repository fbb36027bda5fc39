// Trace state: the vendor entries that travel with a trace, as an ordered list
// of key=value members, newest first.
//
// Keys are either a lower-case letter followed by up to 255 of [_0-9a-z-*/],
// or a tenant of 1 to 241 such characters (the first a letter or digit), "@"
// and a system name of 1 to 14 (the first a letter). Values are 1 to 256
// printable ASCII characters other than "," and "=", not ending in a space.
// Both are checked against the whole text, so a trailing line break fails.
//
//   auto [ts, err] = trace::TraceState().Insert("vendor", "v1");
//   ts.String();  // "vendor=v1"
#ifndef AMBREL_TRACE_TRACESTATE_H_
#define AMBREL_TRACE_TRACESTATE_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/errors/error.h"

namespace ambrel::trace {

// The causes of `Insert` failures, for `errors::Is`: "invalid tracestate key",
// "invalid tracestate value", "too many list-members in tracestate".
const Error& errInvalidKey();
const Error& errInvalidValue();
const Error& errMemberNumber();

// An immutable trace state; the zero state is empty. Operations return new
// states that share nothing with the one they were called on.
class TraceState {
 public:
  // The most members that `Insert` builds up.
  static constexpr int maxListMembers = 32;

  TraceState() = default;

  int Len() const noexcept { return static_cast<int>(list_.size()); }

  // The value of the member with `key`; the empty text when there is none.
  std::string Get(std::string_view key) const;

  // A state with key=value first, ahead of the other members in their order,
  // and without the member that had `key` before. Fails, giving this state
  // unchanged, when the key or the value is invalid ("invalid tracestate key:
  // <key>", "invalid tracestate value: <value>"), or when the new state would
  // have more than `maxListMembers` members ("failed to insert: too many
  // list-members in tracestate"); so a full state still takes a new value for
  // one of its keys.
  Result<TraceState> Insert(std::string_view key, std::string_view value) const;

  // A state without the member with `key`; an equal copy when there is none.
  TraceState Delete(std::string_view key) const;

  // The members as "key=value" in list order, joined by ","; "" when empty.
  std::string String() const;

  // The `String` as a JSON string.
  std::string MarshalJSON() const;

 private:
  struct member {
    std::string Key;
    std::string Value;
  };

  std::vector<member> list_;
};

}  // namespace ambrel::trace

#endif  // AMBREL_TRACE_TRACESTATE_H_
