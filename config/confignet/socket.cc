/*
 * Wraps Linux stream-socket calls in handles that each own one descriptor. A listener accepts
 * connections and hands each back as a connection handle, which reads and writes until it is
 * closed or destroyed. In both types a descriptor of -1 marks an empty handle, and a move leaves
 * -1 in its source, so no descriptor is closed twice. A failed call becomes an error that starts
 * with the name of the call.
 */
#include "config/confignet/socket.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "config/confignet/sys_error.h"
#include "platform/text/hostport.h"

namespace ambrel::confignet {

namespace internal {

Error SysError(std::string_view call, int errnum) {
  std::string text(call);
  text += ": ";
  text += std::system_category().message(errnum);
  return errors::New(std::move(text));
}

}  // namespace internal

namespace {

using internal::SysError;

// Closes `fd` once; Linux releases the descriptor even when close reports an
// error, so it is never retried.
Error CloseFd(int fd) {
  if (::close(fd) != 0) return SysError("close", errno);
  return Error();
}

}  // namespace

Conn::~Conn() {
  if (fd_ >= 0) (void)CloseFd(fd_);
}

Conn::Conn(Conn&& other) noexcept : fd_(other.Release()) {}

Conn& Conn::operator=(Conn&& other) noexcept {
  // Without this check a self-move would close the very descriptor that the handle goes on to
  // keep.
  if (this != &other) {
    if (fd_ >= 0) (void)CloseFd(fd_);
    fd_ = other.Release();
  }
  return *this;
}

int Conn::Release() noexcept {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

Result<std::size_t> Conn::Read(std::span<char> buf) {
  if (fd_ < 0) return SysError("read", EBADF);
  for (;;) {
    ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return SysError("read", errno);
  }
}

Error Conn::Write(std::string_view data) {
  if (fd_ < 0) return SysError("write", EBADF);
  // `send` may take only part of the data: if it accepts 4 of 10 bytes, the next round sends the
  // remaining 6. Empty data succeeds without a system call.
  while (!data.empty()) {
    ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SysError("write", errno);
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return Error();
}

Error Conn::Close() {
  if (fd_ < 0) return SysError("close", EBADF);
  // The handle is emptied before the close, so the destructor cannot close the same number again.
  return CloseFd(Release());
}

Listener::~Listener() { (void)Close(); }

Listener::Listener(Listener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      unix_path_(std::move(other.unix_path_)),
      unix_dev_(other.unix_dev_),
      unix_ino_(other.unix_ino_) {
  // A moved-from string may still hold text, and a non-empty path is what marks a Unix-domain
  // listener.
  other.unix_path_.clear();
}

Listener& Listener::operator=(Listener&& other) noexcept {
  if (this != &other) {
    (void)Close();
    fd_ = std::exchange(other.fd_, -1);
    unix_path_ = std::move(other.unix_path_);
    other.unix_path_.clear();
    unix_dev_ = other.unix_dev_;
    unix_ino_ = other.unix_ino_;
  }
  return *this;
}

Result<Conn> Listener::Accept() {
  if (fd_ < 0) return SysError("accept", EBADF);
  for (;;) {
    // The close-on-exec flag is set atomically, so a program started from another thread cannot
    // inherit the connection.
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return Conn(fd);
    // A connection that was reset while queued is the peer's business, not
    // the listener's: wait for the next one.
    if (errno != EINTR && errno != ECONNABORTED) return SysError("accept", errno);
  }
}

std::string Listener::Addr() const {
  if (fd_ < 0) return std::string();
  if (!unix_path_.empty()) return unix_path_;
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return std::string();
  char host[NI_MAXHOST];
  char port[NI_MAXSERV];
  // The numeric flags keep this free of name lookups and give a result that can be dialled again.
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, port,
                    sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return std::string();
  }
  return text::JoinHostPort(host, port);
}

Error Listener::Close() {
  // Closing an empty listener succeeds, unlike `Conn::Close`, so the destructor and move
  // assignment can call this unconditionally.
  if (fd_ < 0) return Error();
  if (!unix_path_.empty()) {
    // Remove the socket file only while the path still names the socket bound
    // here; whatever has replaced it since is left alone.
    struct stat st {};
    // `lstat` does not follow links, so a symbolic link put at the path is not taken for the
    // socket.
    if (::lstat(unix_path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == unix_dev_ &&
        st.st_ino == unix_ino_) {
      ::unlink(unix_path_.c_str());
    }
    unix_path_.clear();
  }
  return CloseFd(std::exchange(fd_, -1));
}

}  // namespace ambrel::confignet
