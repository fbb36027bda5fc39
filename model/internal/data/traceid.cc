/*
 * Makes the TraceID length error once, when first asked for it.
 */
#include "model/internal/data/traceid.h"

namespace ambrel::data {

const Error& errInvalidTraceIDSize() {
  static const Error err = errors::New("invalid length for TraceID");
  return err;
}

}  // namespace ambrel::data
