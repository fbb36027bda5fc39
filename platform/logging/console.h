// The console encoding of log entries: one compact JSON object per line.
#ifndef AMBREL_PLATFORM_LOGGING_CONSOLE_H_
#define AMBREL_PLATFORM_LOGGING_CONSOLE_H_

#include <string>

#include "platform/logging/logger.h"

namespace ambrel::logging {

// {"level":"info","ts":"1970-01-01T00:00:01.5Z","msg":"...",<fields in order>}
// followed by a newline. Texts are JSON strings with control characters
// escaped, so one entry is always exactly one line. Durations are written in
// seconds, errors as their text, non-finite floats as strings.
std::string FormatJSONLine(const Entry& entry);

}  // namespace ambrel::logging

#endif  // AMBREL_PLATFORM_LOGGING_CONSOLE_H_
