/*
 * Forwards to a component's optional start and shutdown functions; the emptiness test is needed
 * because calling an empty std::function throws.
 */
#include "component/componenthelper/componenthelper.h"

namespace ambrel::componenthelper {

Error Start(const StartFunc& fn, const Context& ctx, component::Host* host) {
  return fn ? fn(ctx, host) : Error();
}

Error Shutdown(const ShutdownFunc& fn, const Context& ctx) { return fn ? fn(ctx) : Error(); }

}  // namespace ambrel::componenthelper
