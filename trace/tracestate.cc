/*
 * Checks, stores and prints the ordered members of a trace state. An insert validates the key,
 * then the value, then the member count, and only after that builds a new list with the new member
 * in front. Lookup, insert and delete share one linear search that reports the list's length for
 * an absent key, so callers compare the result with the size before they index.
 */
#include "trace/tracestate.h"

#include <algorithm>
#include <utility>

#include "platform/json/writer.h"

namespace ambrel::trace {

namespace {

constexpr std::string_view listDelimiter = ",";

bool IsLower(char c) noexcept { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The characters that may follow the first one of a key part.
bool IsKeyChar(char c) noexcept {
  return IsLower(c) || IsDigit(c) || c == '_' || c == '-' || c == '*' || c == '/';
}

// A part of first + up to max_rest key characters.
bool IsKeyPart(std::string_view part, bool (*first)(char), size_t max_rest) noexcept {
  // The emptiness test must come before part[0]. The limit leaves out the first character, so
  // max_rest 13 admits 14 characters.
  return !part.empty() && part.size() <= max_rest + 1 && first(part[0]) &&
         std::all_of(part.begin() + 1, part.end(), IsKeyChar);
}

bool IsTenantStart(char c) noexcept { return IsLower(c) || IsDigit(c); }

bool IsValueChar(char c) noexcept { return c >= 0x20 && c <= 0x7e && c != ',' && c != '='; }

// The position of the first member with `key`, or the list's length.
size_t Find(const auto& list, std::string_view key) noexcept {
  auto it = std::find_if(list.begin(), list.end(), [key](const auto& m) { return m.Key == key; });
  return static_cast<size_t>(it - list.begin());
}

bool ValidKey(std::string_view key) noexcept {
  // '@' is not a key character, so a key holds at most one, and only the
  // tenant form can hold it.
  const size_t at = key.find('@');
  if (at == std::string_view::npos) return IsKeyPart(key, IsLower, 255);
  // The split is at the first '@'. In "a@b@c" the second part is "b@c", whose '@' is then refused
  // as a key character.
  return IsKeyPart(key.substr(0, at), IsTenantStart, 240) &&
         IsKeyPart(key.substr(at + 1), IsLower, 13);
}

bool ValidValue(std::string_view value) noexcept {
  // The emptiness test guards back(). Only a trailing space is refused here; a leading one passes.
  return !value.empty() && value.size() <= 256 && value.back() != ' ' &&
         std::all_of(value.begin(), value.end(), IsValueChar);
}

}  // namespace

const Error& errInvalidKey() {
  // Built on the first call and then kept, so callers share one object.
  static const Error err = errors::New("invalid tracestate key");
  return err;
}

const Error& errInvalidValue() {
  static const Error err = errors::New("invalid tracestate value");
  return err;
}

const Error& errMemberNumber() {
  static const Error err = errors::New("too many list-members in tracestate");
  return err;
}

std::string TraceState::Get(std::string_view key) const {
  const size_t i = Find(list_, key);
  // An empty result does mean the key is absent, since Insert refuses empty values.
  return i < list_.size() ? list_[i].Value : std::string();
}

Result<TraceState> TraceState::Insert(std::string_view key, std::string_view value) const {
  if (!ValidKey(key)) {
    return {*this,
            errors::Wrap(errInvalidKey().message() + ": " + std::string(key), errInvalidKey())};
  }
  if (!ValidValue(value)) {
    return {*this, errors::Wrap(errInvalidValue().message() + ": " + std::string(value),
                                errInvalidValue())};
  }
  const size_t old = Find(list_, key);
  // Counts the members that survive. With 32 members, replacing a key keeps 31 and passes with 32
  // in total, while a new key would make 33 and is refused.
  const size_t kept = list_.size() - (old < list_.size() ? 1 : 0);
  if (kept + 1 > static_cast<size_t>(maxListMembers)) {
    return {*this, errors::Wrapf("failed to insert: ", errMemberNumber())};
  }
  TraceState out;
  out.list_.reserve(kept + 1);
  out.list_.push_back(member{std::string(key), std::string(value)});
  for (size_t i = 0; i < list_.size(); ++i) {
    // For a new key, old equals the list's length, so nothing is skipped.
    if (i != old) out.list_.push_back(list_[i]);
  }
  return out;
}

TraceState TraceState::Delete(std::string_view key) const {
  TraceState out = *this;
  const size_t i = Find(out.list_, key);
  // Erasing at end() is undefined, so an absent key must not get this far.
  if (i < out.list_.size()) out.list_.erase(out.list_.begin() + static_cast<ptrdiff_t>(i));
  return out;
}

std::string TraceState::String() const {
  std::string out;
  for (size_t i = 0; i < list_.size(); ++i) {
    const member& m = list_[i];
    if (i > 0) out += listDelimiter;
    out += m.Key;
    out += '=';
    out += m.Value;
  }
  return out;
}

std::string TraceState::MarshalJSON() const {
  std::string out;
  json::AppendString(out, String());
  return out;
}

}  // namespace ambrel::trace
