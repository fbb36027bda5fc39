// The error of a failed system call, for the socket code of this package.
#ifndef AMBREL_CONFIG_CONFIGNET_SYS_ERROR_H_
#define AMBREL_CONFIG_CONFIGNET_SYS_ERROR_H_

#include <string_view>

#include "platform/errors/error.h"

namespace ambrel::confignet::internal {

// "<call>: <the system's text for errnum>".
Error SysError(std::string_view call, int errnum);

}  // namespace ambrel::confignet::internal

#endif  // AMBREL_CONFIG_CONFIGNET_SYS_ERROR_H_
