/*
 * Reads a whole file with raw POSIX calls and turns a failed step into an error text holding that
 * step, the path and the system's message.
 */
#include "platform/fs/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

namespace ambrel::fs {

namespace {

Error FileError(std::string_view step, const std::string& path, int errnum) {
  std::string text(step);
  text += ' ';
  text += path;
  text += ": ";
  text += std::system_category().message(errnum);
  return errors::New(std::move(text));
}

}  // namespace

Result<std::string> ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileError("open", path, errno);
  std::string data;
  char buf[16384];
  Error err;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      data.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      // A zero count is end of file, so an empty file gives an empty string.
      break;
    } else if (errno != EINTR) {
      // The text is built before the close, which may change errno.
      err = FileError("read", path, errno);
      break;
    }
  }
  ::close(fd);
  if (err) return err;
  return data;
}

}  // namespace ambrel::fs
