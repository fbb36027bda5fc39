/*
 * Creates each shared error on first use and returns that same object ever after, so comparison by
 * identity works.
 */
#include "component/componenterror/componenterror.h"

namespace ambrel::componenterror {

const Error& ErrNilNextConsumer() {
  static const Error err = errors::New("nil nextConsumer");
  return err;
}

const Error& ErrDataTypeIsNotSupported() {
  static const Error err = errors::New("telemetry type is not supported");
  return err;
}

}  // namespace ambrel::componenterror
