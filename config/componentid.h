// Component identity: a component's type and optional instance name.
#ifndef AMBREL_CONFIG_COMPONENTID_H_
#define AMBREL_CONFIG_COMPONENTID_H_

#include <compare>
#include <functional>
#include <string>
#include <string_view>

#include "platform/errors/error.h"

namespace ambrel::config {

// A component type name, such as "postgresql".
using Type = std::string;

// The identity of one component instance: a type and a name, which is empty
// when the instance has none. Identities are ordered and hashable, so they can
// key maps.
class ComponentID {
 public:
  ComponentID() = default;

  const config::Type& Type() const { return typeVal; }
  const std::string& Name() const { return nameVal; }

  // The type alone when the name is empty, else type + "/" + name.
  std::string String() const;

  // Parses a text form: the text up to the first "/" is the type and the rest,
  // further slashes included, the name; both trimmed of white space. The type is
  // stored before any check; the name only when the text holds a "/". Parts
  // stored before an error stay stored.
  Error UnmarshalText(std::string_view text);

  friend auto operator<=>(const ComponentID&, const ComponentID&) = default;
  friend bool operator==(const ComponentID&, const ComponentID&) = default;

 private:
  friend ComponentID NewComponentID(config::Type typeVal);
  friend class ReceiverSettings;

  config::Type typeVal;
  std::string nameVal;
};

// The identity of type `typeVal` with an empty name.
ComponentID NewComponentID(Type typeVal);

}  // namespace ambrel::config

template <>
struct std::hash<ambrel::config::ComponentID> {
  size_t operator()(const ambrel::config::ComponentID& id) const noexcept;
};

#endif  // AMBREL_CONFIG_COMPONENTID_H_
