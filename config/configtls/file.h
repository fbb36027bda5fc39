// Reading a whole file, for the certificate and key loading of this package.
#ifndef AMBREL_CONFIG_CONFIGTLS_FILE_H_
#define AMBREL_CONFIG_CONFIGTLS_FILE_H_

#include <string>

#include "platform/errors/error.h"

namespace ambrel::configtls::internal {

// The contents of the file at `path`. Errors name the failed step, the path
// and the system's reason: "open /etc/x.pem: No such file or directory".
Result<std::string> ReadFile(const std::string& path);

}  // namespace ambrel::configtls::internal

#endif  // AMBREL_CONFIG_CONFIGTLS_FILE_H_
