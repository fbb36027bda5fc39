/*
 * Makes the SpanID length error on first use and shares it.
 */
#include "model/internal/data/spanid.h"

namespace ambrel::data {

const Error& errInvalidSpanIDSize() {
  static const Error err = errors::New("invalid length for SpanID");
  return err;
}

}  // namespace ambrel::data
