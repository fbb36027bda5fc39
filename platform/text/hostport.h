// Splitting and joining "host:port" network addresses.
#ifndef AMBREL_PLATFORM_TEXT_HOSTPORT_H_
#define AMBREL_PLATFORM_TEXT_HOSTPORT_H_

#include <string>
#include <string_view>
#include <utility>

#include "platform/errors/error.h"

namespace ambrel::text {

// Splits "host:port", "[host]:port" or "[host%zone]:port" into host and port.
// The port is what follows the last colon (it may be empty); a host that holds
// colons must be in square brackets, which are removed. Errors, with <a> the
// whole address (an empty address gives the reason alone):
//   address <a>: missing port in address
//   address <a>: too many colons in address
//   address <a>: missing ']' in address
//   address <a>: unexpected '[' in address
//   address <a>: unexpected ']' in address
Result<std::pair<std::string, std::string>> SplitHostPort(std::string_view address);

// "host:port", or "[host]:port" when the host holds a colon.
std::string JoinHostPort(std::string_view host, std::string_view port);

}  // namespace ambrel::text

#endif  // AMBREL_PLATFORM_TEXT_HOSTPORT_H_
