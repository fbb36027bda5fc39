// Shared error values of components. They are returned unwrapped, so callers
// compare with them: `if (err == componenterror::ErrNilNextConsumer())`.
#ifndef AMBREL_COMPONENT_COMPONENTERROR_COMPONENTERROR_H_
#define AMBREL_COMPONENT_COMPONENTERROR_COMPONENTERROR_H_

#include "platform/errors/error.h"

namespace ambrel::componenterror {

// "nil nextConsumer": a component was created without its next consumer.
const Error& ErrNilNextConsumer();

// "telemetry type is not supported": a factory cannot make a component of
// the signal asked for.
const Error& ErrDataTypeIsNotSupported();

}  // namespace ambrel::componenterror

#endif  // AMBREL_COMPONENT_COMPONENTERROR_COMPONENTERROR_H_
