/*
 * Creates each service validation error on first use and returns that same object afterwards.
 */
#include "config/service.h"

namespace ambrel::config {

const Error& ErrMissingExporters() {
  // Initialised once even under concurrent first calls; callers only borrow the reference.
  static const Error err = errors::New("no enabled exporters specified in config");
  return err;
}

const Error& ErrMissingReceivers() {
  static const Error err = errors::New("no enabled receivers specified in config");
  return err;
}

const Error& ErrMissingServicePipelines() {
  static const Error err = errors::New("service must have at least one pipeline");
  return err;
}

}  // namespace ambrel::config
