// Validation errors of a whole service configuration. No configuration loader
// is part of this system; the values exist for callers that validate services.
#ifndef AMBREL_CONFIG_SERVICE_H_
#define AMBREL_CONFIG_SERVICE_H_

#include "platform/errors/error.h"

namespace ambrel::config {

const Error& ErrMissingExporters();         // "no enabled exporters specified in config"
const Error& ErrMissingReceivers();         // "no enabled receivers specified in config"
const Error& ErrMissingServicePipelines();  // "service must have at least one pipeline"

}  // namespace ambrel::config

#endif  // AMBREL_CONFIG_SERVICE_H_
