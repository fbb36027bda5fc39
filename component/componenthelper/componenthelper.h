// Plain functions as a component's start and shutdown operations.
#ifndef AMBREL_COMPONENT_COMPONENTHELPER_COMPONENTHELPER_H_
#define AMBREL_COMPONENT_COMPONENTHELPER_COMPONENTHELPER_H_

#include <functional>

#include "component/component.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"

namespace ambrel::componenthelper {

// Either may be empty: an empty function succeeds without doing anything.
using StartFunc = std::function<Error(const Context& ctx, component::Host* host)>;
using ShutdownFunc = std::function<Error(const Context& ctx)>;

// Calls `fn` and returns its error unchanged; no error for an empty `fn`.
Error Start(const StartFunc& fn, const Context& ctx, component::Host* host);
Error Shutdown(const ShutdownFunc& fn, const Context& ctx);

}  // namespace ambrel::componenthelper

#endif  // AMBREL_COMPONENT_COMPONENTHELPER_COMPONENTHELPER_H_
