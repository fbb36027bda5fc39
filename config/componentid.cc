/*
 * Converts component IDs to and from their "type/name" text and hashes them for use as map keys.
 * Parsing splits at the first slash and writes into the ID as it goes, so a failed call can leave
 * it partly changed.
 */
#include "config/componentid.h"

#include "platform/text/quote.h"
#include "platform/text/trim.h"

namespace ambrel::config {

namespace {
constexpr std::string_view kTypeAndNameSeparator = "/";
}  // namespace

ComponentID NewComponentID(Type typeVal) {
  ComponentID id;
  id.typeVal = std::move(typeVal);
  return id;
}

std::string ComponentID::String() const {
  if (nameVal.empty()) return typeVal;
  std::string out;
  out.reserve(typeVal.size() + 1 + nameVal.size());
  out.append(typeVal).append(kTypeAndNameSeparator).append(nameVal);
  return out;
}

Error ComponentID::UnmarshalText(std::string_view text) {
  const size_t slash = text.find(kTypeAndNameSeparator);
  // Without a slash the position is npos and substr takes the whole text, so "postgresql" becomes
  // the type.
  typeVal = std::string(text::TrimSpace(text.substr(0, slash)));
  if (slash == std::string_view::npos) {
    if (typeVal.empty()) return errors::New("id must not be empty");
    return Error();
  }
  if (typeVal.empty()) {
    return errors::New("in " + text::Quote(text) + " id: the part before " +
                       std::string(kTypeAndNameSeparator) + " should not be empty");
  }
  nameVal = std::string(text::TrimSpace(text.substr(slash + 1)));
  if (nameVal.empty()) {
    return errors::New("in " + text::Quote(text) + " id: the part after " +
                       std::string(kTypeAndNameSeparator) + " should not be empty");
  }
  return Error();
}

}  // namespace ambrel::config

size_t std::hash<ambrel::config::ComponentID>::operator()(
    const ambrel::config::ComponentID& id) const noexcept {
  const size_t h = std::hash<std::string>()(id.Type());
  // Mixing in shifted copies of the type's hash makes the order count; a plain XOR would give a/b
  // and b/a the same hash, and zero whenever type and name are equal.
  return h ^ (std::hash<std::string>()(id.Name()) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}
