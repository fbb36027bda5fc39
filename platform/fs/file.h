// Reading a whole file by path.
#ifndef AMBREL_PLATFORM_FS_FILE_H_
#define AMBREL_PLATFORM_FS_FILE_H_

#include <string>

#include "platform/errors/error.h"

namespace ambrel::fs {

// The contents of the file at `path`. Errors name the failed step, the path
// and the system's reason: "open /etc/x.pem: No such file or directory".
Result<std::string> ReadFile(const std::string& path);

}  // namespace ambrel::fs

#endif  // AMBREL_PLATFORM_FS_FILE_H_
