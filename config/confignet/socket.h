// Owning handles of stream sockets: a connected socket (`Conn`) and a
// listening one (`Listener`).
//
// Each handle owns its descriptor and closes it when destroyed; handles move
// but never copy, so a descriptor has exactly one owner. Operations block and
// retry on interrupted system calls; failures come back as errors naming the
// system call and the system's reason.
#ifndef AMBREL_CONFIG_CONFIGNET_SOCKET_H_
#define AMBREL_CONFIG_CONFIGNET_SOCKET_H_

#include <sys/types.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/errors/error.h"

namespace ambrel::confignet {

struct NetAddr;

// A connected stream socket.
class Conn {
 public:
  // A handle that owns nothing.
  Conn() noexcept = default;
  // Takes ownership of the connected socket `fd`.
  explicit Conn(int fd) noexcept : fd_(fd) {}
  ~Conn();

  Conn(Conn&& other) noexcept;
  Conn& operator=(Conn&& other) noexcept;
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  // True while the handle owns a socket.
  bool valid() const noexcept { return fd_ >= 0; }
  // The descriptor, still owned by this handle; -1 when it owns none.
  int fd() const noexcept { return fd_; }
  // Gives up ownership: returns the descriptor and leaves the handle empty.
  int Release() noexcept;

  // Reads up to `buf.size()` bytes and returns how many arrived; 0 means the
  // peer has closed its side (or `buf` is empty).
  Result<std::size_t> Read(std::span<char> buf);
  // Writes all of `data`. A peer that has gone away gives an error, never a
  // signal that ends the process.
  Error Write(std::string_view data);
  // Closes the socket. The handle is empty afterwards, also on error.
  Error Close();

 private:
  int fd_ = -1;
};

// A listening stream socket.
class Listener {
 public:
  Listener() noexcept = default;
  ~Listener();

  Listener(Listener&& other) noexcept;
  Listener& operator=(Listener&& other) noexcept;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool valid() const noexcept { return fd_ >= 0; }
  int fd() const noexcept { return fd_; }

  // Waits for the next connection and returns it.
  Result<Conn> Accept();

  // The address that the listener is bound to, in the form its transport
  // uses: host:port for TCP (with the port the system chose when port 0 was
  // asked for), the socket path for Unix-domain sockets; empty once closed.
  std::string Addr() const;

  // Stops listening. A Unix-domain listener also removes its socket file,
  // but only while the path still names the socket this listener created.
  Error Close();

 private:
  friend struct NetAddr;
  Listener(int fd, std::string unix_path, dev_t unix_dev, ino_t unix_ino) noexcept
      : fd_(fd), unix_path_(std::move(unix_path)), unix_dev_(unix_dev), unix_ino_(unix_ino) {}

  int fd_ = -1;
  // Unix-domain listeners: the socket file and its identity after binding.
  std::string unix_path_;
  dev_t unix_dev_ = 0;
  ino_t unix_ino_ = 0;
};

}  // namespace ambrel::confignet

#endif  // AMBREL_CONFIG_CONFIGNET_SOCKET_H_
