// The configuration contract of a receiver and the identity part that every
// receiver configuration embeds.
#ifndef AMBREL_CONFIG_RECEIVER_H_
#define AMBREL_CONFIG_RECEIVER_H_

#include <string>

#include "config/componentid.h"
#include "platform/errors/error.h"

namespace ambrel::config {

// A receiver's configuration record.
class Receiver {
 public:
  virtual ~Receiver() = default;
  virtual const ComponentID& ID() const = 0;
  // Replaces the name part of the identity.
  virtual void SetIDName(std::string idName) = 0;
  // Every problem of the configuration, combined; success when there is none.
  virtual Error Validate() const = 0;
};

// The identity part of a receiver configuration. A configuration record
// inherits it and may put its own `Validate` in place of this one, which
// always succeeds.
class ReceiverSettings : public Receiver {
 public:
  ReceiverSettings() = default;
  explicit ReceiverSettings(ComponentID id) : id_(std::move(id)) {}

  const ComponentID& ID() const override { return id_; }
  void SetIDName(std::string idName) override { id_.nameVal = std::move(idName); }
  Error Validate() const override { return Error(); }

 private:
  ComponentID id_;
};

inline ReceiverSettings NewReceiverSettings(ComponentID id) {
  return ReceiverSettings(std::move(id));
}

}  // namespace ambrel::config

#endif  // AMBREL_CONFIG_RECEIVER_H_
